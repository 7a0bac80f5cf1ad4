#include "ArchiveDb.h"
#include "ChildRun.h"
#include "PgTestServer.h"
#include "TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>

// Written with the test's placeholder for the real file of the fixture.
TEST(ConcurrentRuns, Placeholder)
{
}
