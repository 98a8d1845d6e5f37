#include "BeChot.h"
#include "ContinuousCorners.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

// The mascot is drawn in immediate mode wherever it appears (lists, headers, thumbnails), so
// one drawing must cost about as little as a plain shape. Each case paints into an image of
// the mascot's size, antialiased, as the item does on the software scene graph; the goal is
// under 0.3 ms at 30 pixels on one core.
namespace {

void mascot(benchmark::State &state, BeChot::Mood mood)
{
    const int side = int(state.range(0));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    const BeChot::Look look{mood, std::nullopt, QColor()};
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        BeChot::draw(painter, QSizeF(side, side), look);
    }
}

void happy(benchmark::State &state) { mascot(state, BeChot::Mood::Happy); }   // the most shapes (15)
void sleepy(benchmark::State &state) { mascot(state, BeChot::Mood::Sleepy); } // the fewest (8)
BENCHMARK(happy)->Arg(30)->Arg(160)->Unit(benchmark::kMicrosecond);
BENCHMARK(sleepy)->Arg(30)->Arg(160)->Unit(benchmark::kMicrosecond);

// The yardstick: one filled and stroked rounded rectangle of the same size.
void roundedRectangle(benchmark::State &state)
{
    const int side = int(state.range(0));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    const QPen pen(Qt::black, std::max(0.05 * side, 2.0));
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(pen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(2, 2, side - 4, side - 4), 0.24 * side, 0.24 * side);
    }
}
BENCHMARK(roundedRectangle)->Arg(30)->Arg(160)->Unit(benchmark::kMicrosecond);

// The same with the continuous corners the mascot's body uses.
void continuousRectangle(benchmark::State &state)
{
    const int side = int(state.range(0));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    const QPen pen(Qt::black, std::max(0.05 * side, 2.0));
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath path = ContinuousCorners::path(QRectF(2, 2, side - 4, side - 4), 0.24 * side);
        painter.fillPath(path, Qt::white);
        painter.strokePath(path, pen);
    }
}
BENCHMARK(continuousRectangle)->Arg(30)->Arg(160)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Fonts are not needed, but the colour tokens and QPainter want a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
