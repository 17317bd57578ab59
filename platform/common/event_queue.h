// The events a backend has gathered from its toolkit and not yet handed to the program.
#pragma once

#include <deque>

#include "platform/window_system.h"

namespace telvar {

class EventQueue {
  public:
    void push(const Event& event) { events_.push_back(event); }
    bool empty() const { return events_.empty(); }
    // The oldest event, taken off the queue; one of kind Nothing when the queue is empty.
    Event pop();

  private:
    std::deque<Event> events_;
};

}  // namespace telvar
