#include "PatientTraits.h"

#include "HambergParameters.h"

namespace {

double clearanceFactor(Cyp2c9 g)
{
    using namespace HambergParameters;
    switch (g) {
    case Cyp2c9::S11: return 1.0;
    case Cyp2c9::S12: return 1.0 - ClearanceReduction12;
    case Cyp2c9::S13: return 1.0 - ClearanceReduction13;
    case Cyp2c9::S22: return 1.0 - ClearanceReduction22;
    case Cyp2c9::S23: return 1.0 - ClearanceReduction23;
    case Cyp2c9::S33: return 1.0 - ClearanceReduction33;
    }
    return 1.0;
}

double typicalEc50(Vkorc1 g)
{
    using namespace HambergParameters;
    switch (g) {
    case Vkorc1::GG: return Ec50GG;
    case Vkorc1::GA: return Ec50GA;
    case Vkorc1::AA: return Ec50AA;
    }
    return Ec50GG;
}

} // namespace

QString cyp2c9Name(Cyp2c9 g)
{
    static const char *const names[] = {"*1/*1", "*1/*2", "*1/*3", "*2/*2", "*2/*3", "*3/*3"};
    return QString::fromLatin1(names[int(g)]);
}

QString vkorc1Name(Vkorc1 g)
{
    static const char *const names[] = {"G/G", "G/A", "A/A"};
    return QString::fromLatin1(names[int(g)]);
}

PatientTraits PatientTraits::typical(double age, Cyp2c9 cyp2c9, Vkorc1 vkorc1)
{
    using namespace HambergParameters;
    PatientTraits t;
    t.age = age;
    t.cyp2c9 = cyp2c9;
    t.vkorc1 = vkorc1;
    t.clearance = ClearanceWildType * clearanceFactor(cyp2c9) *
                  (1.0 - ClearanceAgeSlope * (age - ClearanceReferenceAge));
    t.centralVolume = CentralVolume;
    t.peripheralVolume = PeripheralVolume;
    t.ec50 = typicalEc50(vkorc1);
    t.meanTransitTime1 = MeanTransitTime1;
    t.meanTransitTime2 = MeanTransitTime2;
    t.baselineInr = BaselineInr;
    return t;
}
