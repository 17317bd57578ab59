// How long the program takes to show its first painted canvas, beside an empty window of the
// same size with the same menu bar. Prints the milliseconds from main to the end of the first
// paint; run it under /usr/bin/time -v for the whole process's wall time and peak memory.
//   telvar-startup-probe           the program's start-up (Windows build constants)
//   telvar-startup-probe --empty   an empty window of 660 x (desktop height - 128)
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "app/startup.h"
#include "platform/qt/qt_internal.h"

namespace {

// Ends the loop once the watched widget has finished its first paint.
class FirstPaint : public QObject {
  public:
    explicit FirstPaint(QEventLoop& loop) : loop_(loop) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Queued, so the loop ends after this paint has been drawn and flushed.
        if (event->type() == QEvent::Paint) {
            QMetaObject::invokeMethod(&loop_, &QEventLoop::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QEventLoop& loop_;
};

}  // namespace

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    QApplication application(argc, argv);
    QEventLoop loop;
    FirstPaint firstPaint(loop);
    const bool empty = argc > 1 && std::strcmp(argv[1], "--empty") == 0;

    if (empty) {
        QMainWindow window;
        window.menuBar()->addMenu("file");
        auto* content = new QWidget;
        window.setCentralWidget(content);
        window.move(0, 0);
        window.resize(660, QGuiApplication::primaryScreen()->geometry().height() - 128);
        content->installEventFilter(&firstPaint);
        window.show();
        loop.exec();
    } else {
        telvar::AppState state(telvar::windowsBuild());
        telvar::QtWindowSystem windows;
        telvar::startUp(state, windows);
        telvar::partsOf(windows).control(telvar::kCanvas)->installEventFilter(&firstPaint);
        telvar::partsOf(windows)
            .control(telvar::kCanvas)
            ->update();  // in case the first paint already happened
        loop.exec();
    }
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    std::printf("%s first paint after %.1f ms\n", empty ? "empty window" : "telvar",
                elapsed.count());
    return 0;
}
