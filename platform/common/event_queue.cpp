/*
 * Hands out gathered events in arrival order, one for each pop.
 */
#include "platform/common/event_queue.h"

namespace telvar {

Event EventQueue::pop() {
    if (events_.empty()) return Event{};
    const Event event = events_.front();
    events_.pop_front();
    return event;
}

}  // namespace telvar
