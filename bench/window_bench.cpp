// A stroke through the real canvas widget (Qt offscreen, or X11 with QT_QPA_PLATFORM=xcb under
// xvfb-run: mouse events, the program's event handling, the widget's repaint) beside the least Qt
// itself needs for the same stroke: a bare widget that repaints one cell from an image for every
// mouse move. Both paint every event and hand it to the window system before the next one (the
// counters show the paints per cell), and both end a stroke waiting until the window system has
// drawn it. The core alone is measured too, to show how small its part is. The actions that
// repaint the whole view (a page down, an "open", a zoom step) are measured to the screen as well.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/app_state.h"
#include "app/event_loop.h"
#include "app/file_commands.h"
#include "app/recovery.h"
#include "app/startup.h"
#include "formats/project_file.h"
#include "platform/qt/qt_internal.h"
#include "render/canvas_redraw.h"
#include "render/glyphs.h"

namespace telvar {
namespace {

// One cell-wide step along a row: a press in column 0, then one move into each next column.
constexpr std::int32_t kStrokeCells = kShownColumns;
// Strokes go down the rows the window shows at start-up, so that every cell is really painted.
constexpr std::int32_t kVisibleRows = 50;

void startApplication() {
    static QApplication* application = [] {
        // Offscreen unless the caller picked a display (QT_QPA_PLATFORM=xcb under Xvfb).
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "telvar-bench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);  // lives until the process ends, like the program
    }();
    (void)application;
}

// Counts the paint events of the widgets it watches and the pixels they paint.
class PaintCounter final : public QObject {
  public:
    std::int64_t paints = 0;
    std::int64_t pixels = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) {
                pixels += std::int64_t{r.width()} * r.height();
            }
        }
        return false;
    }
};

// Waits until the window system has drawn all that was handed to it (under X11 a round trip to
// the server; on the offscreen platform nothing to wait for), so that a stroke's time includes
// the drawing of its last cells.
void waitUntilDrawn() { QGuiApplication::sync(); }

// The centre of a cell on the canvas widget, shown `zoom` times larger.
QPointF cellCentre(std::int32_t column, std::int32_t row, std::int32_t zoom = 1) {
    return {(column * kCellWidth + 4.0) * zoom, (row * kCellHeight + 8.0) * zoom};
}

// The program started once on an offscreen display, as the user would see it.
struct WindowProgram {
    AppState state{windowsBuild()};
    std::unique_ptr<QtWindowSystem> windows;
};

WindowProgram& windowProgram() {
    static WindowProgram* program = [] {
        startApplication();
        auto* p = new WindowProgram;
        p->windows = std::make_unique<QtWindowSystem>();
        partsOf(*p->windows).desktopHeight = 1080;
        startUp(p->state, *p->windows);
        return p;
    }();
    return *program;
}

// The program handles the event a mouse event brought, as its loop does (keeping the recovery
// file when one is kept), and Qt paints what that changed.
void handleNext(WindowProgram& program) {
    runLoopPass(program.state, *program.windows, program.windows->waitEvent());
    QCoreApplication::processEvents();
}

void send(QWidget* canvas, QEvent::Type type, QPointF position, Qt::MouseButton button,
          Qt::MouseButtons held) {
    QMouseEvent event(type, position, canvas->mapToGlobal(position), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &event);
}

// Sets the zoom as Ctrl+0 and Ctrl+= do, from the top-left of the canvas.
void zoomTo(WindowProgram& program, std::int32_t zoom) {
    handleEvent(program.state, *program.windows,
                Event{.kind = EventKind::Shortcut, .number = kShortcutZoomReset});
    for (std::int32_t step = 1; step < zoom; ++step) {
        handleEvent(program.state, *program.windows,
                    Event{.kind = EventKind::Shortcut, .number = kShortcutZoomIn});
    }
    QCoreApplication::processEvents();
}

// One stroke of kStrokeCells cells, a cell a move, from press to release, through the `columns`
// first columns only (the ones the window shows at the zoom): from `firstRow` it goes along a row
// and back along the next, as many rows as it takes. At 1x it is one whole row.
void strokeShownCells(WindowProgram& program, QWidget* canvas, std::int32_t firstRow,
                      std::int32_t columns, std::int32_t zoom) {
    const auto centre = [&](std::int32_t i) {
        const std::int32_t row = i / columns;
        const std::int32_t along = i % columns;
        return cellCentre(row % 2 == 0 ? along : columns - 1 - along, firstRow + row, zoom);
    };
    send(canvas, QEvent::MouseButtonPress, centre(0), Qt::LeftButton, Qt::LeftButton);
    handleNext(program);
    for (std::int32_t i = 1; i < kStrokeCells; ++i) {
        send(canvas, QEvent::MouseMove, centre(i), Qt::NoButton, Qt::LeftButton);
        handleNext(program);
    }
    send(canvas, QEvent::MouseButtonRelease, centre(kStrokeCells - 1), Qt::LeftButton,
         Qt::NoButton);
    handleNext(program);
    waitUntilDrawn();
}

// The argument is the zoom. Zoomed, a stroke of the same kStrokeCells cells goes through the cells
// the window shows at the top-left (20 columns at 4x, so four rows to a stroke), so that every
// cell is painted on the screen; an iteration is the same work at every zoom but the screen's.
void BM_StrokeThroughWidget(benchmark::State& state) {
    WindowProgram& program = windowProgram();
    const auto zoom = static_cast<std::int32_t>(state.range(0));
    zoomTo(program, zoom);
    QWidget* canvas = partsOf(*program.windows).control(kCanvas);
    const auto* area = qobject_cast<QScrollArea*>(partsOf(*program.windows).control(kScrollArea));
    const std::int32_t columns =
        std::min(kStrokeCells, area->viewport()->width() / (kCellWidth * zoom));
    const std::int32_t rowsPerStroke = (kStrokeCells + columns - 1) / columns;
    const std::int32_t shownRows =
        std::min(kVisibleRows, area->viewport()->height() / (kCellHeight * zoom));
    const std::int32_t strokes = std::max(1, shownRows / rowsPerStroke);
    PaintCounter canvasPaints;
    PaintCounter labelPaints;
    canvas->installEventFilter(&canvasPaints);
    partsOf(*program.windows).control(kStatusLabel)->installEventFilter(&labelPaints);
    std::int32_t stroke = 0;
    for (auto _ : state) {
        strokeShownCells(program, canvas, stroke * rowsPerStroke, columns, zoom);
        stroke = (stroke + 1) % strokes;
    }
    canvas->removeEventFilter(&canvasPaints);
    partsOf(*program.windows).control(kStatusLabel)->removeEventFilter(&labelPaints);
    zoomTo(program, 1);
    const auto cells = static_cast<double>(state.iterations() * kStrokeCells);
    state.counters["canvas_paints_per_cell"] = static_cast<double>(canvasPaints.paints) / cells;
    state.counters["label_paints_per_cell"] = static_cast<double>(labelPaints.paints) / cells;
    state.SetItemsProcessed(state.iterations() * kStrokeCells);
}
BENCHMARK(BM_StrokeThroughWidget)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// The argument is the brush size. The same strokes at 1x as BM_StrokeThroughWidget/1, with a
// brush of 1 or 9 cells square: every event steps the cells under the brush (a 9 x 9 brush
// steps 9 new cells a move along a row, 81 at the press).
void BM_BrushStrokeThroughWidget(benchmark::State& state) {
    WindowProgram& program = windowProgram();
    program.state.brushSize = static_cast<int>(state.range(0));
    QWidget* canvas = partsOf(*program.windows).control(kCanvas);
    std::int32_t stroke = 0;
    for (auto _ : state) {
        strokeShownCells(program, canvas, 4 + stroke * 9, kShownColumns, 1);
        stroke = (stroke + 1) % 4;
    }
    program.state.brushSize = 1;
    state.SetItemsProcessed(state.iterations() * kStrokeCells);
}
BENCHMARK(BM_BrushStrokeThroughWidget)->Arg(1)->Arg(9)->Unit(benchmark::kMicrosecond);

// The same strokes as BM_BrushStrokeThroughWidget with a picture shown over the whole canvas
// ("show picture"): every repaint blends the picture's pixels into the surface's.
void BM_BrushStrokeOverPictureThroughWidget(benchmark::State& state) {
    WindowProgram& program = windowProgram();
    program.state.brushSize = static_cast<int>(state.range(0));
    Surface picture = makeSurface(kCanvasWidth, kCanvasHeight);
    for (std::int32_t y = 0; y < picture.height; ++y)
        for (std::int32_t x = 0; x < picture.width; ++x)
            picture.row(y)[x] = static_cast<Colour>((x * 5 + y * 3) & 0xFF) * 0x010101u;
    program.windows->setCanvasOverlay(kCanvas, &picture);
    QWidget* canvas = partsOf(*program.windows).control(kCanvas);
    std::int32_t stroke = 0;
    for (auto _ : state) {
        strokeShownCells(program, canvas, 4 + stroke * 9, kShownColumns, 1);
        stroke = (stroke + 1) % 4;
    }
    program.windows->setCanvasOverlay(kCanvas, nullptr);
    QCoreApplication::processEvents();
    program.state.brushSize = 1;
    state.SetItemsProcessed(state.iterations() * kStrokeCells);
}
BENCHMARK(BM_BrushStrokeOverPictureThroughWidget)->Arg(1)->Arg(9)->Unit(benchmark::kMicrosecond);

// A gradient box over the whole visible canvas (80 x 50 cells) following the pointer: the press
// with Shift and Ctrl at the top-left cell, then one move an iteration, its corner going back
// and forth between the bottom-right cell and its neighbours, so that the box is always shown
// nearly whole. An iteration is one pointer event, shown.
void BM_GradientBoxThroughWidget(benchmark::State& state) {
    WindowProgram& program = windowProgram();
    QWidget* canvas = partsOf(*program.windows).control(kCanvas);
    QMouseEvent press(QEvent::MouseButtonPress, cellCentre(0, 0),
                      canvas->mapToGlobal(cellCentre(0, 0)), Qt::LeftButton, Qt::LeftButton,
                      Qt::ShiftModifier | Qt::ControlModifier);
    QCoreApplication::sendEvent(canvas, &press);
    handleNext(program);
    std::int32_t move = 0;
    for (auto _ : state) {
        send(canvas, QEvent::MouseMove,
             cellCentre(kShownColumns - 1 - move % 3, kVisibleRows - 1 - move % 2), Qt::NoButton,
             Qt::LeftButton);
        handleNext(program);
        waitUntilDrawn();
        ++move;
    }
    send(canvas, QEvent::MouseButtonRelease, cellCentre(kShownColumns - 1, kVisibleRows - 1),
         Qt::LeftButton, Qt::NoButton);
    handleNext(program);
    handleEvent(program.state, *program.windows,
                Event{.kind = EventKind::Shortcut, .number = kShortcutUndo});
    QCoreApplication::processEvents();
}
BENCHMARK(BM_GradientBoxThroughWidget)->Unit(benchmark::kMicrosecond);

// The same strokes while the program keeps a recovery file: each stroke's end makes a copy of
// the grid due, which the worker makes between two events and writes (the 1.6 MB file, safely)
// while the next stroke is painted.
void BM_StrokeDuringRecoveryWrite(benchmark::State& state) {
    WindowProgram& program = windowProgram();
    QWidget* canvas = partsOf(*program.windows).control(kCanvas);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("telvar-bench-recovery-" + std::to_string(::getpid()));
    Result<std::unique_ptr<RecoveryKeeper>> started = startRecovery(folder);
    if (!started.ok()) {
        state.SkipWithError(("cannot keep a recovery file: " + started.message()).c_str());
        return;
    }
    program.state.recovery = std::move(started).value();
    std::int64_t writesBefore = program.state.recovery->writes();
    std::int32_t row = 0;
    for (auto _ : state) {
        strokeShownCells(program, canvas, row, kStrokeCells, 1);
        row = (row + 1) % kVisibleRows;
    }
    state.counters["writes"] = static_cast<double>(program.state.recovery->writes() - writesBefore);
    program.state.recovery.reset();  // writes the copy it was handed and stops the worker
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * kStrokeCells);
}
BENCHMARK(BM_StrokeDuringRecoveryWrite)->Unit(benchmark::kMicrosecond);

// The bare widget: a mouse move asks for a repaint of the cell under the pointer, and the paint
// event draws that cell from an image.
class BareCanvas final : public QWidget {
  public:
    BareCanvas() : tile_(kCellWidth, kCellHeight, QImage::Format_RGB32) {
        tile_.fill(Qt::gray);
        setFixedSize(kCanvasWidth, kCanvasHeight);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override { updateCell(event->position()); }
    void mouseMoveEvent(QMouseEvent* event) override { updateCell(event->position()); }
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.drawImage(event->rect().topLeft(), tile_);
    }

  private:
    void updateCell(QPointF position) {
        const int x = static_cast<int>(position.x()) / kCellWidth * kCellWidth;
        const int y = static_cast<int>(position.y()) / kCellHeight * kCellHeight;
        update(x, y, kCellWidth, kCellHeight);
    }

    QImage tile_;
};

// The bare widget in a scroll area of the program's size, shown once.
QWidget* bareCanvas() {
    static QWidget* canvas = [] {
        startApplication();
        auto* area = new QScrollArea;
        auto* bare = new BareCanvas;
        area->setWidget(bare);
        area->resize(661, 888);
        area->show();
        QCoreApplication::processEvents();
        return bare;
    }();
    return canvas;
}

// A stroke of the bare widget: every mouse event is painted and handed to the window system
// before the next one is sent. With `waitEachEvent` it also waits after every event until the
// window system has drawn it, as Qt's X11 backing store does before it repaints pixels it handed
// over the event before (the program's status label).
void strokeBareWidget(benchmark::State& state, bool waitEachEvent) {
    QWidget* canvas = bareCanvas();
    PaintCounter paints;
    canvas->installEventFilter(&paints);
    const auto handle = [waitEachEvent] {
        QCoreApplication::processEvents();
        if (waitEachEvent) waitUntilDrawn();
    };
    std::int32_t row = 0;
    for (auto _ : state) {
        send(canvas, QEvent::MouseButtonPress, cellCentre(0, row), Qt::LeftButton, Qt::LeftButton);
        handle();
        for (std::int32_t column = 1; column < kStrokeCells; ++column) {
            send(canvas, QEvent::MouseMove, cellCentre(column, row), Qt::NoButton, Qt::LeftButton);
            handle();
        }
        send(canvas, QEvent::MouseButtonRelease, cellCentre(kStrokeCells - 1, row), Qt::LeftButton,
             Qt::NoButton);
        handle();
        waitUntilDrawn();
        row = (row + 1) % kVisibleRows;
    }
    canvas->removeEventFilter(&paints);
    state.counters["paints_per_cell"] =
        static_cast<double>(paints.paints) / static_cast<double>(state.iterations() * kStrokeCells);
    state.SetItemsProcessed(state.iterations() * kStrokeCells);
}

void BM_BareWidgetStroke(benchmark::State& state) { strokeBareWidget(state, false); }
BENCHMARK(BM_BareWidgetStroke)->Unit(benchmark::kMicrosecond);

void BM_BareWidgetStrokeWaitingEachEvent(benchmark::State& state) { strokeBareWidget(state, true); }
BENCHMARK(BM_BareWidgetStrokeWaitingEachEvent)->Unit(benchmark::kMicrosecond);

// The actions that repaint the whole view: each is handled as the program handles it, then Qt
// paints it and the window system draws it before the next one. The counter views_per_step is the
// canvas's painted pixels a step over the pixels of the view (1 when each step paints it whole).
QScrollArea* canvasArea(WindowProgram& program) {
    return qobject_cast<QScrollArea*>(partsOf(*program.windows).control(kScrollArea));
}

void countViews(benchmark::State& state, const PaintCounter& paints, const QScrollArea& area) {
    const QSize view = area.viewport()->size();
    state.counters["views_per_step"] = static_cast<double>(paints.pixels) /
                                       static_cast<double>(state.iterations()) /
                                       (static_cast<double>(view.width()) * view.height());
}

// The scroll area's shortcut for a key, as the window's key handling triggers it.
QShortcut* scrollShortcut(QScrollArea& area, Qt::Key key) {
    for (QShortcut* shortcut : area.findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(key)) return shortcut;
    }
    return nullptr;
}

// Page Down, a page a step from the top to the last page, then Home back to the top.
void BM_PageDownThroughWidget(benchmark::State& state) {
    WindowProgram& program = windowProgram();
    QScrollArea* area = canvasArea(program);
    QShortcut* pageDown = scrollShortcut(*area, Qt::Key_PageDown);
    QShortcut* home = scrollShortcut(*area, Qt::Key_Home);
    if (pageDown == nullptr || home == nullptr) {
        state.SkipWithError("the window has no Page Down or Home");
        return;
    }
    QScrollBar* bar = area->verticalScrollBar();
    QWidget* canvas = partsOf(*program.windows).control(kCanvas);
    PaintCounter paints;
    canvas->installEventFilter(&paints);
    for (auto _ : state) {
        QShortcut* key = bar->value() < bar->maximum() ? pageDown : home;
        emit key->activated();
        QCoreApplication::processEvents();
        waitUntilDrawn();
    }
    canvas->removeEventFilter(&paints);
    emit home->activated();
    QCoreApplication::processEvents();
    countViews(state, paints, *area);
}
BENCHMARK(BM_PageDownThroughWidget)->Unit(benchmark::kMillisecond);

// "open" of a painted project once the file is chosen: the read, the full redraw of the canvas
// and the repaint of the view.
void BM_OpenThroughWidget(benchmark::State& state) {
    WindowProgram& program = windowProgram();
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("telvar-bench-open-" + std::to_string(::getpid()) + ".ast");
    auto painted = makeCellGrid();
    std::mt19937 random(20141);
    std::uniform_int_distribution<int> level(0, kHighestLevel);
    for (Cell& cell : painted->cells) cell.level = level(random);
    if (!writeProject(Output::file(path), *painted).complete()) {
        state.SkipWithError("cannot write the project to open");
        return;
    }
    QWidget* canvas = partsOf(*program.windows).control(kCanvas);
    PaintCounter paints;
    canvas->installEventFilter(&paints);
    for (auto _ : state) {
        openProjectFile(program.state, *program.windows, path);
        QCoreApplication::processEvents();
        waitUntilDrawn();
    }
    canvas->removeEventFilter(&paints);
    std::filesystem::remove(path);
    countViews(state, paints, *canvasArea(program));
}
BENCHMARK(BM_OpenThroughWidget)->Unit(benchmark::kMillisecond);

// Ctrl+= from 1x to 4x a step at a time, then Ctrl+0 back to 1x: a step an iteration.
void BM_ZoomThroughWidget(benchmark::State& state) {
    WindowProgram& program = windowProgram();
    zoomTo(program, 1);
    QWidget* canvas = partsOf(*program.windows).control(kCanvas);
    PaintCounter paints;
    canvas->installEventFilter(&paints);
    std::int32_t step = 0;
    for (auto _ : state) {
        handleEvent(program.state, *program.windows,
                    Event{.kind = EventKind::Shortcut,
                          .number = step < 3 ? kShortcutZoomIn : kShortcutZoomReset});
        QCoreApplication::processEvents();
        waitUntilDrawn();
        step = (step + 1) % 4;
    }
    canvas->removeEventFilter(&paints);
    zoomTo(program, 1);
    countViews(state, paints, *canvasArea(program));
}
BENCHMARK(BM_ZoomThroughWidget)->Unit(benchmark::kMillisecond);

void BM_PaintAndDrawTile(benchmark::State& state) {
    auto grid = makeCellGrid();
    ImageStore images;
    if (!loadGlyphImages(images).ok) {
        state.SkipWithError("the glyph images did not load");
        return;
    }
    TileCache tiles;
    rebuildPreviewAndTiles(images, tiles, {0x000000, 0x575757, 0xABABAB, 0xFFFFFF});
    Surface canvas = makeSurface(kCanvasWidth, kCanvasHeight);
    std::int32_t row = 0;
    for (auto _ : state) {
        for (std::int32_t column = 0; column < kStrokeCells; ++column) {
            const CellPosition cell{column, row};
            const ShadeLevel level = paintCell(*grid, cell, StepDirection::Up, tiles.ramp);
            drawTile(canvas, images, tiles, cell, level);
        }
        benchmark::DoNotOptimize(canvas.pixels.get());
        benchmark::ClobberMemory();
        row = (row + 1) % kShownRows;
    }
    state.SetItemsProcessed(state.iterations() * kStrokeCells);
}
BENCHMARK(BM_PaintAndDrawTile)->Unit(benchmark::kMicrosecond);

// The first full redraw after start-up, as the first "open" paints the whole canvas: onto a
// canvas made fresh, so that its 41 MB are touched for the first time. This is where the large
// pages the canvas asks for (makeSurface) count: with 4 KB pages it takes ten thousand page
// faults.
void BM_FirstFullRedraw(benchmark::State& state) {
    const auto grid = makeCellGrid();
    for (auto _ : state) {
        Surface canvas = makeSurface(kCanvasWidth, kCanvasHeight);
        redrawCanvas(*grid, canvas);
        benchmark::DoNotOptimize(canvas.pixels.get());
        benchmark::ClobberMemory();
        state.PauseTiming();
        canvas.pixels.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstFullRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace telvar
