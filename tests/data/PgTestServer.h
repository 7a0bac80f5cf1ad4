#pragma once

#include <QString>
#include <gtest/gtest.h>

/// The address of the private PostgreSQL cluster the test command starts
/// ($VELK_TEST_PG). In CI a missing server fails the test; on a developer's machine
/// without one the test is skipped.
inline QString pgTestAddress()
{
    return qEnvironmentVariable("VELK_TEST_PG");
}

#define VELK_REQUIRE_PG()                                                                  \
    do {                                                                                   \
        if (pgTestAddress().isEmpty()) {                                                   \
            if (qEnvironmentVariableIsSet("CI"))                                           \
                FAIL() << "VELK_TEST_PG is not set: the test command must start PostgreSQL"; \
            GTEST_SKIP() << "no PostgreSQL test server (VELK_TEST_PG)";                    \
        }                                                                                  \
    } while (0)
