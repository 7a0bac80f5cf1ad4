#pragma once

/// The patient's oral anticoagulant (`clienti.ace`: yes = acenocoumarol).
enum class DrugKind { Warfarin, Acenocoumarol };
