#include "DesignSystem/BeChot.h"
#include "DesignSystem/ContinuousCorners.h"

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

// The yardsticks: one filled and stroked rounded rectangle of the same size, drawn by Qt and
// with the continuous corners of the mascot's body.
void rectangle(benchmark::State &state, bool continuous)
{
    const int side = int(state.range(0));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    const QPen pen(Qt::black, std::max(0.05 * side, 2.0));
    const QRectF bounds(2, 2, side - 4, side - 4);
    const qreal radius = 0.24 * side;
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        if (continuous)
            path = ContinuousCorners::path(bounds, radius);
        else
            path.addRoundedRect(bounds, radius, radius);
        painter.fillPath(path, Qt::white);
        painter.strokePath(path, pen);
    }
}

void roundedRectangle(benchmark::State &state) { rectangle(state, false); }
void continuousRectangle(benchmark::State &state) { rectangle(state, true); }
BENCHMARK(roundedRectangle)->Arg(30)->Arg(160)->Unit(benchmark::kMicrosecond);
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
