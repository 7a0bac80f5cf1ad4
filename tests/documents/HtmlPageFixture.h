#pragma once

#include "HtmlLayout.h"
#include "HtmlPage.h"
#include "ServiceDb.h"

#include <gtest/gtest.h>

// The factory layout and a loaded patient's page inputs, shared by the page tests.

inline QString resources()
{
    return qEnvironmentVariable("VELK_SOURCE_DIR") + QStringLiteral("/resources");
}

inline HtmlLayout factoryLayout()
{
    static auto service = ServiceDb::create(QStringLiteral(":memory:"));
    HtmlLayout layout;
    EXPECT_TRUE(layout.carica_layout(service->db(), true));
    return layout;
}

inline HtmlPageInputs inputs()
{
    HtmlPageInputs in;
    in.heading = QStringLiteral("Ambulatorio");
    in.patientId = QStringLiteral("RSSMRA50A01H501U");
    in.patientName = QStringLiteral("ROSSI MARIO");
    in.sex = QStringLiteral("M");
    in.rangeMin = 2.0f;
    in.rangeMax = 3.0f;
    in.previousInr = 2.4f;
    in.lastInr = 3.8f;
    in.currentDose = 35;
    in.newDose = 31.25f;
    in.coverage = 72.5;
    in.doctorName = QStringLiteral("Dott. Bianchi");
    in.now = QDateTime(QDate(2026, 3, 2), QTime(9, 5));
    in.resourceFolder = resources();
    return in;
}

