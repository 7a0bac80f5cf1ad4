#include "ModalWorkRunner.h"

#include "BackgroundTask.h"
#include "TaskStrip.h"

#include <QBoxLayout>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

namespace {

// Esc and the window manager's close button mean "interrompi": the window stays until
// the work has ended.
class WaitWindow : public QDialog {
public:
    WaitWindow(BackgroundTask &task, QWidget *parent) : QDialog(parent), m_task(task) {}
    void reject() override { m_task.stop(); }

private:
    BackgroundTask &m_task;
};

} // namespace

void ModalWorkRunner::run(const QString &title, const QString &text,
                          const std::function<void(TaskControl &)> &work)
{
    BackgroundTask task;
    WaitWindow window(task, m_parent);
    window.setObjectName(QStringLiteral("lavoro_in_corso"));
    window.setWindowTitle(title);
    window.setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(&window);
    auto *caption = new QLabel(text, &window);
    caption->setWordWrap(true);
    layout->addWidget(caption);
    auto *strip = new TaskStrip(task, &window);
    layout->addWidget(strip);
    window.resize(460, window.sizeHint().height());

    QEventLoop loop;
    QObject::connect(&task, &BackgroundTask::finished, &loop, &QEventLoop::quit);
    // The window comes only when the work takes a moment: a small archive shows nothing.
    // Until then the doctor's clicks wait; once the window is there, it takes them.
    QTimer show;
    show.setSingleShot(true);
    QObject::connect(&show, &QTimer::timeout, &window, [&window, &loop] {
        window.show();
        loop.quit();
    });
    task.start([&work, &text](TaskControl &control) -> BackgroundTask::Outcome {
        control.phase(text);
        work(control);
        return {};
    });
    show.start(200);
    if (task.isRunning())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (task.isRunning())
        loop.exec();
    show.stop();
    window.hide();
}
