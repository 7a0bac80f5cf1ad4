#pragma once

#include "CalcWindowServices.h"
#include "CuePlayer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

// Records the cues the windows play.
class RecordingCues : public CuePlayer {
public:
    void play(int cue) override { played.append(cue); }
    QList<int> played;
};

template <typename T> T *child(const QWidget *window, const QString &name)
{
    T *w = window->findChild<T *>(name);
    EXPECT_NE(w, nullptr) << "no " << name.toStdString() << " in " << window->objectName().toStdString();
    return w;
}

inline QString labelText(const QWidget *window, const char *name)
{
    const QLabel *l = child<QLabel>(window, QString::fromLatin1(name));
    return l ? l->text() : QString();
}

inline QString boxText(const QWidget *window, const char *name)
{
    const QLineEdit *e = child<QLineEdit>(window, QString::fromLatin1(name));
    return e ? e->text() : QString();
}

inline void click(const QWidget *window, const char *name)
{
    if (QAbstractButton *b = child<QAbstractButton>(window, QString::fromLatin1(name)))
        b->click();
}

// Answers the modal windows a calculation opens, in the order given: each step waits
// for a modal window of that name and acts on it (the act must close it). A window
// of another name is a failure and is closed, so no test hangs on it.
class ModalScript {
public:
    ModalScript()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    ~ModalScript() { m_timer.stop(); }

    ModalScript &then(const QString &window, std::function<void(QWidget *)> act)
    {
        m_steps.append({window, std::move(act)});
        return *this;
    }
    int remaining() const { return int(m_steps.size()); }
    QStringList seen() const { return m_seen; }

private:
    struct Step {
        QString window;
        std::function<void(QWidget *)> act;
    };

    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        if (w == m_last) {
            // the act left its window open: close it rather than hang
            if (++m_stuck > 5000) {
                ADD_FAILURE() << "window " << w->objectName().toStdString() << " stayed open";
                w->close();
            }
            return;
        }
        m_last = w;
        m_stuck = 0;
        m_seen.append(w->objectName());
        if (m_steps.isEmpty() || m_steps.first().window != w->objectName()) {
            ADD_FAILURE() << "unexpected window " << w->objectName().toStdString();
            w->close();
            return;
        }
        const Step step = m_steps.takeFirst();
        step.act(w);
    }

    QTimer m_timer;
    QList<Step> m_steps;
    QPointer<QWidget> m_last;
    int m_stuck = 0;
    QStringList m_seen;
};
