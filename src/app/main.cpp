// The composition root: builds the host and the storage engine and starts the main window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Oravel");
    window.show();
    return app.exec();
}
