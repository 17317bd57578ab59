// A started program on the null window system, with helpers to send events and look at cells.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/event_loop.h"
#include "app/startup.h"
#include "platform/null/null_window_system.h"
#include "support/scripted_requesters.h"
#include "support/temp_folder.h"

namespace telvar::testing_support {

inline Event canvasEvent(ControlEventType type, std::int32_t x, std::int32_t y,
                         std::uint32_t buttons) {
    return {EventKind::Control, kCanvas, type, x, y, buttons};
}
inline Event leftPress(std::int32_t x, std::int32_t y) {
    return canvasEvent(ControlEventType::LeftPress, x, y, kLeftButtonHeld);
}
inline Event leftMove(std::int32_t x, std::int32_t y) {
    return canvasEvent(ControlEventType::Move, x, y, kLeftButtonHeld);
}
inline Event menuEvent(std::int32_t item) { return {EventKind::Menu, item}; }
inline Event shortcutEvent(std::int32_t number) { return {EventKind::Shortcut, number}; }
inline Event pickerEvent(std::int32_t number) {
    return {EventKind::Control, number, ControlEventType::Changed};
}

// The 8 x 16 pixels of one cell of the canvas, or of a whole tile image.
inline std::vector<Colour> cellPixels(const Surface& surface, CellPosition cell) {
    std::vector<Colour> pixels;
    for (std::int32_t y = 0; y < kCellHeight; ++y) {
        const Colour* row = surface.row(cell.row * kCellHeight + y) + cell.column * kCellWidth;
        pixels.insert(pixels.end(), row, row + kCellWidth);
    }
    return pixels;
}

inline std::unique_ptr<CellGrid> copyOf(const CellGrid& grid) {
    return std::make_unique<CellGrid>(grid);
}
// A grid is 1.6 MB: compare without printing it. Kept characters are part of it.
inline bool sameCells(const CellGrid& a, const CellGrid& b) {
    return a.cells == b.cells && a.kept == b.kept;
}

class AppFixture : public ::testing::Test {
  protected:
    explicit AppFixture(const BuildConstants& constants = windowsBuild()) : state(constants) {}

    void SetUp() override {
        windows.setRequesters(&requesters);
        startUp(state, windows);
    }

    bool send(const Event& event) { return handleEvent(state, windows, event); }
    // Hands every pending event to the program, as its loop would; true when it must stop.
    bool handlePending() {
        bool stop = false;
        while (windows.hasPendingEvents()) stop = send(windows.waitEvent()) || stop;
        return stop;
    }
    // The user picks an entry of a list (a mode, a colour), and the program handles it.
    void choose(std::int32_t list, std::int32_t entry) {
        windows.chooseItem(list, entry);
        handlePending();
    }
    void selectMode(std::int32_t mode) { choose(kModeSelector, mode); }

    Cell& cell(std::int32_t column, std::int32_t row) { return state.grid->at({column, row}); }
    std::vector<Colour> tilePixels(ShadeLevel level) {
        return cellPixels(*findImage(state.images, state.tileCache.tiles[level]), {0, 0});
    }
    std::vector<Colour> canvasCell(std::int32_t column, std::int32_t row) {
        return cellPixels(state.canvas, {column, row});
    }
    const std::string& labelText() { return windows.control(kStatusLabel).text; }
    // The areas of the canvas repainted after drawings, oldest first.
    std::vector<Rect>& canvasRepaints() { return windows.control(kCanvas).repaints; }

    NullWindowSystem windows;
    ScriptedRequesters requesters;
    AppState state;
};

}  // namespace telvar::testing_support
