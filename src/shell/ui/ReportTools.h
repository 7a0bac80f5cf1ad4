#pragma once

#include <QObject>
#include <QString>
#include <QTextCharFormat>
#include <functional>
#include <optional>

class MainWindowUi;
class QMenu;
class QWidget;
class Session;

/// The editing tools of the report's text view: the toolbar under the report (sizes,
/// alignment, clipboard, formatting, the on-screen keyboard), the pop-up menu
/// `txt_format`, and the hint line for the report's controls. Printing and the note of
/// the page are the report workflow's, handed in.
class ReportTools : public QObject {
    Q_OBJECT
public:
    ReportTools(Session &session, MainWindowUi &ui, QWidget *window, std::function<void()> print,
                std::function<void()> addNote);

    /// The pop-up menu `txt_format` of the text view.
    QMenu *formatMenu() const { return m_formatMenu; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolbar();
    void buildFormatMenu();
    void showFormatMenu(const QPoint &globalPos);
    void changeSize(bool larger);
    void setAlignment(Qt::Alignment alignment);
    void mergeFormat(const QTextCharFormat &format);
    void removeSelection();
    void cut();
    void onScreenKeyboard();
    std::optional<QString> hintFor(QObject *control) const;

    Session &m_session;
    MainWindowUi &m_ui;
    QWidget *m_window;
    std::function<void()> m_print;
    std::function<void()> m_addNote;
    QMenu *m_formatMenu = nullptr;
};
