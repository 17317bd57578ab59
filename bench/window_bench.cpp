// A stroke through the real canvas widget (Qt offscreen: mouse events, the program's event
// handling, the widget's repaint) beside the least Qt itself needs for the same stroke: a bare
// widget that repaints one cell from an image for every mouse move. The core alone is measured
// too, to show how small its part is.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>

#include "app/event_loop.h"
#include "app/recovery.h"
#include "app/startup.h"
#include "platform/qt/qt_window_system.h"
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

QPointF cellCentre(std::int32_t column, std::int32_t row) {
    return {column * kCellWidth + 4.0, row * kCellHeight + 8.0};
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
        p->windows = std::make_unique<QtWindowSystem>(1080);
        startUp(p->state, *p->windows);
        return p;
    }();
    return *program;
}

// The program handles the event a mouse event brought, as its loop does (keeping the recovery
// file when one is kept), and Qt paints what that changed.
void handleNext(WindowProgram& program) {
    handleEventKeepingRecovery(program.state, *program.windows, program.windows->waitEvent());
    QCoreApplication::processEvents();
}

void send(QWidget* canvas, QEvent::Type type, QPointF position, Qt::MouseButton button,
          Qt::MouseButtons held) {
    QMouseEvent event(type, position, canvas->mapToGlobal(position), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &event);
}

// One stroke along a row: press, a move into each next cell, release.
void strokeRow(WindowProgram& program, QWidget* canvas, std::int32_t row) {
    send(canvas, QEvent::MouseButtonPress, cellCentre(0, row), Qt::LeftButton, Qt::LeftButton);
    handleNext(program);
    for (std::int32_t column = 1; column < kStrokeCells; ++column) {
        send(canvas, QEvent::MouseMove, cellCentre(column, row), Qt::NoButton, Qt::LeftButton);
        handleNext(program);
    }
    send(canvas, QEvent::MouseButtonRelease, cellCentre(kStrokeCells - 1, row), Qt::LeftButton,
         Qt::NoButton);
    handleNext(program);
}

void BM_StrokeThroughWidget(benchmark::State& state) {
    WindowProgram& program = windowProgram();
    QWidget* canvas = program.windows->widget(kCanvas);
    std::int32_t row = 0;
    for (auto _ : state) {
        strokeRow(program, canvas, row);
        row = (row + 1) % kVisibleRows;
    }
    state.SetItemsProcessed(state.iterations() * kStrokeCells);
}
BENCHMARK(BM_StrokeThroughWidget)->Unit(benchmark::kMicrosecond);

// The same strokes while the program keeps a recovery file: each stroke's end hands a copy of
// the grid to the worker, which writes the 1.6 MB file safely while the next stroke is painted.
void BM_StrokeDuringRecoveryWrite(benchmark::State& state) {
    WindowProgram& program = windowProgram();
    QWidget* canvas = program.windows->widget(kCanvas);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("telvar-bench-recovery-" + std::to_string(::getpid()));
    if (const FileStatus started = startRecovery(program.state, folder); !started.ok) {
        state.SkipWithError(("cannot keep a recovery file: " + started.reason).c_str());
        return;
    }
    std::int64_t writesBefore = program.state.recovery->writes();
    std::int32_t row = 0;
    for (auto _ : state) {
        strokeRow(program, canvas, row);
        row = (row + 1) % kVisibleRows;
    }
    state.counters["writes"] = static_cast<double>(program.state.recovery->writes() - writesBefore);
    program.state.recovery.reset();  // writes the last copy and stops the worker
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

void BM_BareWidgetStroke(benchmark::State& state) {
    QWidget* canvas = bareCanvas();
    std::int32_t row = 0;
    for (auto _ : state) {
        send(canvas, QEvent::MouseButtonPress, cellCentre(0, row), Qt::LeftButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        for (std::int32_t column = 1; column < kStrokeCells; ++column) {
            send(canvas, QEvent::MouseMove, cellCentre(column, row), Qt::NoButton, Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        send(canvas, QEvent::MouseButtonRelease, cellCentre(kStrokeCells - 1, row), Qt::LeftButton,
             Qt::NoButton);
        QCoreApplication::processEvents();
        row = (row + 1) % kVisibleRows;
    }
    state.SetItemsProcessed(state.iterations() * kStrokeCells);
}
BENCHMARK(BM_BareWidgetStroke)->Unit(benchmark::kMicrosecond);

void BM_PaintAndDrawTile(benchmark::State& state) {
    auto grid = makeCellGrid();
    ImageStore images;
    loadGlyphImages(images);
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

}  // namespace
}  // namespace telvar
