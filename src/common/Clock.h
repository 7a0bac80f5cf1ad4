#pragma once

#include <QDate>
#include <QDateTime>

/// The program's source of "now", so tests and `velk-cli --today` can fix the day.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const;
    QDate today() const { return now().date(); }
};

/// A clock that stays where it is set.
class FixedClock : public Clock {
public:
    explicit FixedClock(const QDateTime &now) : m_now(now) {}
    explicit FixedClock(const QDate &today) : m_now(today.startOfDay().addSecs(9 * 3600)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &now) { m_now = now; }

private:
    QDateTime m_now;
};
