// The yardstick for the wizard's start-up: a bare Qt Widgets window, an
// empty QWidget shown from main with nothing else made before its event
// loop. Arguments: the title, then the width and height (640 x 480 unless
// given; the script gives the wizard's main window size).
// bench/startup_time.sh times it from exec to its mapped window exactly as
// it times the wizard. Qt only, no project header.
#include <QApplication>
#include <QString>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Bare Qt window"));
  const bool sized = argc > 3;
  window.resize(sized ? QString(argv[2]).toInt() : 640, sized ? QString(argv[3]).toInt() : 480);
  window.show();
  return application.exec();
}
