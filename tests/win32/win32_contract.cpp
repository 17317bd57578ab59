// The Win32 backend keeps every rule of the window contract, in real windows under wine, driven
// by the Win32 driver (win32_driver.h).
#include "win32_driver.h"

namespace telvar {
namespace {

using testing_win32::Win32Driver;

INSTANTIATE_TEST_SUITE_P(Win32, WindowSystemContract,
                         ::testing::Values(ContractBackend{
                             "wine", [] { return std::make_unique<Win32Driver>(); }}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace telvar
