#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "model/history.h"

namespace telvar {
namespace {

constexpr Ramp kGreyRamp{0x000000, 0x575757, 0xABABAB, 0xFFFFFF};
constexpr Ramp kRedRamp{0x0000AB, 0x0000AB, 0x0000AB, 0x0000FF};

// Paints a cell as a stroke does and notes the change.
void paint(History& history, CellGrid& grid, CellPosition position, StepDirection direction,
           const Ramp& ramp = kGreyRamp) {
    const CellContent before = contentAt(grid, position);
    paintCell(grid, position, direction, ramp);
    recordChange(history, position, before, contentAt(grid, position));
}

// One stroke stepping up the cells of row 0 at the given columns, in order.
void strokeUp(History& history, CellGrid& grid, const std::vector<std::int32_t>& columns) {
    for (std::int32_t column : columns) paint(history, grid, {column, 0}, StepDirection::Up);
    endStroke(history);
}

// A sequence in a small language: "s013" is a stroke stepping up columns 0, 1 and 3 of row 0,
// "u" an undo, "r" a redo, "o" a stroke left open (no endStroke).
struct SequenceCase {
    const char* name;
    std::vector<std::string> actions;
    std::vector<ShadeLevel> levels;  // of columns 0-3 of row 0 afterwards
    std::size_t undoable;
    std::size_t redoable;
};

const SequenceCase kSequences[] = {
    {"UndoOneStroke", {"s01", "u"}, {0, 0, 0, 0}, 0, 1},
    {"RedoBringsItBack", {"s01", "u", "r"}, {1, 1, 0, 0}, 1, 0},
    {"ACellSteppedManyTimesIsOneChange", {"s0001", "u"}, {0, 0, 0, 0}, 0, 1},
    {"UndoGoesOneStrokeBack", {"s01", "s12", "u"}, {1, 1, 0, 0}, 1, 1},
    {"UndoAllThenRedoAll", {"s0", "s1", "s2", "u", "u", "u", "r", "r", "r"}, {1, 1, 1, 0}, 3, 0},
    {"NothingToUndo", {"u"}, {0, 0, 0, 0}, 0, 0},
    {"NothingToRedo", {"s3", "r"}, {0, 0, 0, 1}, 1, 0},
    {"UndoPastTheFirstStepDoesNothing", {"s3", "u", "u", "r"}, {0, 0, 0, 1}, 1, 0},
    {"ANewStrokeDropsTheRedoSteps", {"s0", "s1", "u", "s2", "r"}, {1, 0, 1, 0}, 2, 0},
    {"UndoEndsTheOpenStrokeFirst", {"s0", "o1", "u"}, {1, 0, 0, 0}, 1, 1},
    {"RedoAfterAnOpenStrokeHasNothingLeft", {"s0", "u", "o1", "r"}, {0, 1, 0, 0}, 1, 0},
};

TEST(History, StrokeSequencesWithUndoAndRedo) {
    for (const SequenceCase& c : kSequences) {
        SCOPED_TRACE(c.name);
        History history;
        auto grid = makeCellGrid();
        for (const std::string& action : c.actions) {
            std::vector<std::int32_t> columns;
            for (char digit : action.substr(1)) columns.push_back(digit - '0');
            if (action[0] == 's') {
                strokeUp(history, *grid, columns);
            } else if (action[0] == 'o') {
                for (std::int32_t column : columns) {
                    paint(history, *grid, {column, 0}, StepDirection::Up);
                }
            } else if (action[0] == 'u') {
                undo(history, *grid);
            } else {
                redo(history, *grid);
            }
        }
        std::vector<ShadeLevel> levels;
        for (std::int32_t column = 0; column < 4; ++column) {
            levels.push_back(grid->at({column, 0}).level);
        }
        EXPECT_EQ(levels, c.levels);
        EXPECT_EQ(history.done, c.undoable);
        EXPECT_EQ(history.steps.size() - history.done, c.redoable);
    }
}

// A step keeps the whole cell before its first change and after its last: the level and the
// ramp. Undo and redo report exactly the cells they wrote.
TEST(History, UndoAndRedoRestoreWholeCellsAndNameThem) {
    History history;
    auto grid = makeCellGrid();
    grid->at({5, 9}) = {7, 1, 2, 3, 4};
    paint(history, *grid, {5, 9}, StepDirection::Up, kRedRamp);
    paint(history, *grid, {80, 1000}, StepDirection::Up, kRedRamp);
    paint(history, *grid, {5, 9}, StepDirection::Up, kGreyRamp);
    ASSERT_TRUE(endStroke(history));
    const Cell painted = grid->at({5, 9});
    EXPECT_EQ(painted, (Cell{9, 0x000000, 0x575757, 0xABABAB, 0xFFFFFF}));

    EXPECT_EQ(undo(history, *grid), (std::vector<CellPosition>{{5, 9}, {80, 1000}}));
    EXPECT_EQ(grid->at({5, 9}), (Cell{7, 1, 2, 3, 4}));
    EXPECT_EQ(grid->at({80, 1000}), Cell{});
    EXPECT_EQ(redo(history, *grid), (std::vector<CellPosition>{{5, 9}, {80, 1000}}));
    EXPECT_EQ(grid->at({5, 9}), painted);
    EXPECT_EQ(grid->at({80, 1000}), (Cell{1, 0x0000AB, 0x0000AB, 0x0000AB, 0x0000FF}));
    EXPECT_TRUE(redo(history, *grid).empty());
}

// Painting over a kept character makes it an ordinary cell; undo brings the character back
// with the cell beneath it exactly, and redo takes it away again.
TEST(History, UndoAndRedoBringKeptCharactersBack) {
    History history;
    auto grid = makeCellGrid();
    grid->at({3, 2}) = {2, 1, 4, 4, 4};
    grid->kept[CellGrid::keptIndex({3, 2})] = 0xDF;
    paint(history, *grid, {3, 2}, StepDirection::Up);
    ASSERT_TRUE(endStroke(history));
    EXPECT_EQ(grid->keptAt({3, 2}), 0);
    EXPECT_EQ(grid->at({3, 2}).level, 3);

    undo(history, *grid);
    EXPECT_EQ(grid->keptAt({3, 2}), 0xDF);
    EXPECT_EQ(grid->at({3, 2}), (Cell{2, 1, 4, 4, 4}));
    redo(history, *grid);
    EXPECT_EQ(grid->keptAt({3, 2}), 0);
    EXPECT_EQ(grid->at({3, 2}), makeCell(3, kGreyRamp));
}

// A stroke that changes nothing (a step up at 11 with the same ramp, or up and down again) is no
// step: undo after it undoes the stroke before, and the redo steps stay.
TEST(History, AStrokeThatChangesNothingIsNoStep) {
    History history;
    auto grid = makeCellGrid();
    strokeUp(history, *grid, {0});
    strokeUp(history, *grid, {1});
    undo(history, *grid);

    grid->at({2, 0}) = {11, 0x000000, 0x575757, 0xABABAB, 0xFFFFFF};
    paint(history, *grid, {2, 0}, StepDirection::Up);
    EXPECT_FALSE(endStroke(history));
    grid->at({3, 0}) = {5, 0x000000, 0x575757, 0xABABAB, 0xFFFFFF};
    paint(history, *grid, {3, 0}, StepDirection::Up);
    paint(history, *grid, {3, 0}, StepDirection::Down);
    EXPECT_FALSE(endStroke(history));

    EXPECT_EQ(history.steps.size(), 2u);
    EXPECT_EQ(redo(history, *grid), (std::vector<CellPosition>{{1, 0}}));
    EXPECT_EQ(undo(history, *grid), (std::vector<CellPosition>{{1, 0}}));
    EXPECT_EQ(undo(history, *grid), (std::vector<CellPosition>{{0, 0}}));
}

TEST(History, TheOldestStepsGoFirstBeyondTheLimits) {
    History history;
    history.limits.steps = 3;
    auto grid = makeCellGrid();
    for (std::int32_t column = 0; column < 5; ++column) strokeUp(history, *grid, {column});
    EXPECT_EQ(history.steps.size(), 3u);
    for (int i = 0; i < 5; ++i) undo(history, *grid);
    // Columns 0 and 1 can no longer be undone.
    EXPECT_EQ(grid->at({0, 0}).level, 1);
    EXPECT_EQ(grid->at({1, 0}).level, 1);
    EXPECT_EQ(grid->at({2, 0}).level, 0);

    // Room for the bytes of two one-cell steps.
    History small;
    HistoryStep oneCell;
    oneCell.changes.resize(1);
    small.limits.bytes = 2 * stepBytes(oneCell);
    for (std::int32_t column = 0; column < 4; ++column) strokeUp(small, *grid, {column});
    EXPECT_EQ(small.steps.size(), 2u);
    EXPECT_LE(small.bytes, small.limits.bytes);
    EXPECT_EQ(small.steps.front().changes[0].position, (CellPosition{2, 0}));
}

// 10,000 steps are kept by default, and a stroke over the whole grid fits beside them.
TEST(History, DefaultLimitsKeepTenThousandStepsAndAWholeGridStroke) {
    History history;
    auto grid = makeCellGrid();
    for (int i = 0; i < 10'001; ++i) {
        paint(history, *grid, {i % kGridColumns, (i / kGridColumns) % kGridRows},
              i % 2 ? StepDirection::Up : StepDirection::Down, i % 3 ? kRedRamp : kGreyRamp);
        endStroke(history);
    }
    EXPECT_EQ(history.steps.size(), 10'000u);

    const auto before = std::make_unique<CellGrid>(*grid);
    for (std::int32_t row = 0; row < kGridRows; ++row) {
        for (std::int32_t column = 0; column < kGridColumns; ++column) {
            paint(history, *grid, {column, row}, StepDirection::Up, kRedRamp);
        }
    }
    ASSERT_TRUE(endStroke(history));
    EXPECT_LE(history.bytes, history.limits.bytes);
    EXPECT_EQ(undo(history, *grid).size(), static_cast<std::size_t>(kCellCount));
    EXPECT_TRUE(grid->cells == before->cells);
}

TEST(History, ClearForgetsEveryStepAndTheOpenStroke) {
    History history;
    auto grid = makeCellGrid();
    strokeUp(history, *grid, {0});
    strokeUp(history, *grid, {1});
    undo(history, *grid);
    paint(history, *grid, {2, 0}, StepDirection::Up);
    clearHistory(history);
    EXPECT_TRUE(undo(history, *grid).empty());
    EXPECT_TRUE(redo(history, *grid).empty());
    EXPECT_EQ(history.bytes, 0u);
    EXPECT_EQ(grid->at({2, 0}).level, 1);
    // The cell of the forgotten stroke starts afresh in the next one.
    paint(history, *grid, {2, 0}, StepDirection::Up);
    endStroke(history);
    undo(history, *grid);
    EXPECT_EQ(grid->at({2, 0}).level, 1);
}

std::size_t fingerprint(const CellGrid& grid) {
    return std::hash<std::string_view>{}(
        {reinterpret_cast<const char*>(grid.cells.data()), sizeof(grid.cells)});
}

// Random strokes with undos and redos between them: after every action the grid matches the
// grid its history position stands for; undoing every step gives back the first grid byte for
// byte, and redoing them all the last.
TEST(History, RandomStrokesUndoAndRedoByteForByte) {
    std::mt19937 random(20260615);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    History history;
    auto grid = makeCellGrid();
    // Damaged levels and stray colour bits too: undo must restore whatever the cells held.
    for (Cell& cell : grid->cells) {
        cell = {pick(-3, 20), pick(0, 0xFFFFFF), pick(0, 0xFFFFFF), 0, pick(-5, 5)};
    }
    const auto first = std::make_unique<CellGrid>(*grid);
    auto last = std::make_unique<CellGrid>(*grid);
    std::vector<std::size_t> states{fingerprint(*grid)};  // states[i]: the grid after i steps
    std::size_t at = 0;
    const Ramp ramps[] = {kGreyRamp, kRedRamp, {1, 2, 3, 4}};

    for (int action = 0; action < 600; ++action) {
        const int choice = pick(0, 9);
        if (choice < 6) {
            const int length = pick(1, 40);
            CellPosition position{pick(0, kGridColumns - 1), pick(0, kGridRows - 1)};
            for (int i = 0; i < length; ++i) {
                paint(history, *grid, position,
                      pick(0, 1) ? StepDirection::Up : StepDirection::Down, ramps[pick(0, 2)]);
                position.column = std::clamp(position.column + pick(-1, 1), 0, kGridColumns - 1);
                position.row = std::clamp(position.row + pick(-1, 1), 0, kGridRows - 1);
            }
            if (endStroke(history)) {
                states.resize(at + 1);
                states.push_back(fingerprint(*grid));
                *last = *grid;
                ++at;
            }
        } else if (choice < 8) {
            if (!undo(history, *grid).empty()) --at;
        } else {
            if (!redo(history, *grid).empty()) ++at;
        }
        ASSERT_EQ(history.done, at);
        ASSERT_EQ(fingerprint(*grid), states[at]) << "after action " << action;
    }
    ASSERT_GT(states.size(), 100u);

    while (!undo(history, *grid).empty()) {
    }
    EXPECT_EQ(std::memcmp(grid->cells.data(), first->cells.data(), sizeof(grid->cells)), 0);
    while (!redo(history, *grid).empty()) {
    }
    EXPECT_EQ(std::memcmp(grid->cells.data(), last->cells.data(), sizeof(grid->cells)), 0);
}

}  // namespace
}  // namespace telvar
