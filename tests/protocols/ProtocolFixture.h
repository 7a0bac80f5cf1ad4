#pragma once

#include "Clock.h"
#include "DistributionTables.h"
#include "DoseModel.h"
#include "EngineConfig.h"
#include "HtmlLayout.h"
#include "ProtocolPage.h"
#include "ScriptedPrompter.h"
#include "ServiceDb.h"

#include <gtest/gtest.h>
#include <memory>

/// A service database with its factory content (model, tables, heparins, page layout),
/// a scripted prompter and a fixed day, Monday 2 March 2026.
struct ProtocolTest : ::testing::Test {
    void SetUp() override
    {
        QString error;
        service = ServiceDb::create(QStringLiteral(":memory:"), &error);
        ASSERT_TRUE(service) << error.toStdString();
        ASSERT_TRUE(model.carica_modello(service->db(), &error)) << error.toStdString();
        ASSERT_TRUE(layout.carica_layout(service->db(), true, &error)) << error.toStdString();
        tables = std::make_unique<SqlDistributionTables>(service->db());
        config = EngineConfig::fromServiceDb(*service, QStringLiteral("Dott. Bianchi"));
    }

    ProtocolPage page(bool acenocoumarol = false, const QString &name = QStringLiteral("ROSSI MARIO"),
                      const QString &sex = QStringLiteral("M"))
    {
        pageInputs.heading = QStringLiteral("Studio medico");
        pageInputs.message4 = QStringLiteral("messaggio quattro");
        pageInputs.patientName = name;
        pageInputs.sex = sex;
        pageInputs.acenocoumarol = acenocoumarol;
        pageInputs.doctorName = QStringLiteral("Dott. Bianchi");
        pageInputs.now = QDateTime(today, QTime(9, 5));
        return ProtocolPage(layout, pageInputs);
    }

    const QDate today{2026, 3, 2};
    FixedClock clock{today};
    std::unique_ptr<ServiceDb> service;
    DoseModel model;
    HtmlLayout layout;
    EngineConfig config;
    std::unique_ptr<SqlDistributionTables> tables;
    ScriptedPrompter prompter;
    ProtocolPageInputs pageInputs;
};
