// The floor under the widget host's memory: a Qt Widgets program with four empty frameless windows of the
// widgets' sizes and nothing else, measured beside the host in the same run.

#include <QApplication>
#include <QWidget>

#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::vector<std::unique_ptr<QWidget>> windows;
    for (QSize size : {QSize(170, 170), QSize(364, 170), QSize(364, 170), QSize(170, 170)}) {
        auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window->resize(size);
        window->show();
        windows.push_back(std::move(window));
    }
    return application.exec();
}
