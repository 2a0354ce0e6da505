// screen_probe: reads the screen's pixels for the desktop tests.
//
//   screen_probe grab FILE X Y W H
//       saves that rectangle of the screen as a PNG file
//   screen_probe count X Y W H RRGGBB TOLERANCE
//       prints how many pixels of the rectangle are within TOLERANCE of the
//       colour in each channel
//   screen_probe wait X Y W H RRGGBB TOLERANCE at-least|at-most N SECONDS
//       reads the rectangle again and again until the count is at least
//       (at most) N; exits 1 when SECONDS pass first. Prints the last count.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace {

struct Area {
  int x, y, width, height;
};

QImage grab(const Area& area) {
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, area.x, area.y, area.width, area.height)
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

long countNear(const QImage& image, QRgb colour, int tolerance) {
  long count = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = line[x];
      if (std::abs(qRed(pixel) - qRed(colour)) <= tolerance &&
          std::abs(qGreen(pixel) - qGreen(colour)) <= tolerance &&
          std::abs(qBlue(pixel) - qBlue(colour)) <= tolerance)
        ++count;
    }
  }
  return count;
}

int number(const char* text) { return std::atoi(text); }

int usage() {
  std::fprintf(stderr,
               "usage: screen_probe grab FILE X Y W H\n"
               "       screen_probe count X Y W H RRGGBB TOLERANCE\n"
               "       screen_probe wait X Y W H RRGGBB TOLERANCE at-least|at-most N SECONDS\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  const QString command = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
  if (command == QLatin1String("grab") && argc == 7) {
    const Area area{number(argv[3]), number(argv[4]), number(argv[5]), number(argv[6])};
    return grab(area).save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
  }
  const bool waiting = command == QLatin1String("wait") && argc == 11;
  if (!waiting && !(command == QLatin1String("count") && argc == 8)) return usage();
  const Area area{number(argv[2]), number(argv[3]), number(argv[4]), number(argv[5])};
  const QRgb colour = 0xFF000000u | static_cast<QRgb>(std::strtoul(argv[6], nullptr, 16));
  const int tolerance = number(argv[7]);
  if (!waiting) {
    std::printf("%ld\n", countNear(grab(area), colour, tolerance));
    return 0;
  }
  const bool atLeast = QString::fromLatin1(argv[8]) == QLatin1String("at-least");
  const long wanted = number(argv[9]);
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    const long count = countNear(grab(area), colour, tolerance);
    if (atLeast ? count >= wanted : count <= wanted) {
      std::printf("%ld\n", count);
      return 0;
    }
    if (clock.elapsed() > 1000LL * number(argv[10])) {
      std::printf("%ld\n", count);
      return 1;
    }
    QThread::msleep(50);
  }
}
