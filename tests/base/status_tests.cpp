#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "base/status.h"

namespace telvar {
namespace {

TEST(Result, HoldsAValueOrTheFailure) {
    Result<std::unique_ptr<int>> value = std::make_unique<int>(7);
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(*value.value(), 7);
    const std::unique_ptr<int> taken = std::move(value).value();  // move-only values move out
    EXPECT_EQ(*taken, 7);

    const Result<int> failed = Status::failure("not a BMP file");
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.message(), "not a BMP file");
}

// Asking a failure for its value is refused in every build, not only where asserts are on; a
// "success" that brings no value is a failure too.
TEST(Result, AFailureHasNoValueToGive) {
    const Result<int> failed = Status::failure("no such cell");
    EXPECT_THROW(static_cast<void>(failed.value()), std::bad_optional_access);

    const Result<std::string> empty = Status::success();
    EXPECT_FALSE(empty.ok());
    EXPECT_EQ(empty.message(), "no result");
    EXPECT_THROW(static_cast<void>(empty.value()), std::bad_optional_access);
}

}  // namespace
}  // namespace telvar
