// What every toolkit's picture reader must do, as one suite of tests run against the reader a
// window system gives: Qt's in the Qt backend's test program, the Windows Imaging Component's in
// the Win32 one. Each instantiates it with a maker of its window system:
//
//   INSTANTIATE_TEST_SUITE_P(Qt, PictureReaderContract,
//                            ::testing::Values(PictureReaderBackend{"qt", &makeQtSystem}));
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/window_system.h"

namespace telvar {

struct PictureReaderBackend {
    std::string name;
    std::function<std::unique_ptr<WindowSystem>()> makeSystem;
};

inline void PrintTo(const PictureReaderBackend& backend, std::ostream* out) {
    *out << backend.name;
}

class PictureReaderContract : public ::testing::TestWithParam<PictureReaderBackend> {
  protected:
    void SetUp() override { system_ = GetParam().makeSystem(); }
    void TearDown() override { system_.reset(); }
    PictureReader& reader() { return system_->pictureReader(); }

  private:
    std::unique_ptr<WindowSystem> system_;
};

}  // namespace telvar
