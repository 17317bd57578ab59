// Requesters that answer from a script and record what they were asked, so a test can drive
// the file commands without a person at the screen.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/window_system.h"

namespace telvar::testing_support {

// Stands in for the user: a test fills the answer queues, runs the code that asks, then checks the
// recorded requests. Each call is recorded first and then takes the front answer of its queue, so
// answers must be queued in the order the calls come. Open, save and question answers have
// separate queues; messages need no answer.
class ScriptedRequesters : public Requesters {
  public:
    std::deque<std::string> openAnswers;
    std::deque<std::string> saveAnswers;
    std::vector<FileRequest> openRequests;
    std::vector<FileRequest> saveRequests;
    std::vector<std::pair<std::string, std::string>> messages;  // title, text
    std::deque<bool> questionAnswers;                           // true: the accept button
    struct Question {
        std::string title, text, acceptText, cancelText;
        EnterKey enter = EnterKey::Cancels;
    };
    std::vector<Question> questions;

    std::string openFile(const FileRequest& request) override {
        openRequests.push_back(request);
        return next(openAnswers, request);
    }
    std::string saveFile(const FileRequest& request) override {
        saveRequests.push_back(request);
        return next(saveAnswers, request);
    }
    void message(const std::string& title, const std::string& text) override {
        messages.emplace_back(title, text);
    }
    bool question(const std::string& title, const std::string& text, const std::string& acceptText,
                  const std::string& cancelText, EnterKey enter) override {
        questions.push_back({title, text, acceptText, cancelText, enter});
        // ADD_FAILURE marks the test failed but does not stop it, so a value must still be
        // returned; false counts as not accepting.
        if (questionAnswers.empty()) {
            ADD_FAILURE() << "a question was asked that the test did not expect: " << title;
            return false;
        }
        const bool answer = questionAnswers.front();
        questionAnswers.pop_front();
        return answer;
    }

  private:
    static std::string next(std::deque<std::string>& answers, const FileRequest& request) {
        // Shared by openFile and saveFile. With no answer left the test fails and the caller gets
        // an empty string.
        if (answers.empty()) {
            ADD_FAILURE() << "a requester was shown that the test did not expect: "
                          << request.title;
            return "";
        }
        // Copied before the pop, which destroys the element that front refers to.
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace telvar::testing_support
