// The Win32 backend keeps every rule of the window contract, in real windows under wine, driven
// by the Win32 driver (win32_driver.h).
#include "picture_reader_contract.h"
#include "win32_driver.h"

namespace telvar {
namespace {

using testing_win32::Win32Driver;

INSTANTIATE_TEST_SUITE_P(Win32, WindowSystemContract,
                         ::testing::Values(ContractBackend{
                             "wine", [] { return std::make_unique<Win32Driver>(); }}),
                         [](const auto& info) { return info.param.name; });

// The Windows Imaging Component (wine's here): the pixels it gives are the ones the PNG was
// written with, as Qt's image reader's are in the Linux programs.
INSTANTIATE_TEST_SUITE_P(Win32, PictureReaderContract,
                         ::testing::Values(PictureReaderBackend{
                             "wine",
                             []() -> std::unique_ptr<WindowSystem> {
                                 return std::make_unique<Win32WindowSystem>();
                             }}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace telvar
