#include "WorkRunner.h"

void InlineWorkRunner::run(const QString &, const QString &text,
                           const std::function<void(TaskControl &)> &work)
{
    m_control.phase(text);
    work(m_control);
}
