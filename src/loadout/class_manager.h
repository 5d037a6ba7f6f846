#pragma once
// The stored class loadouts: sixteen weapon ids (four slots of four classes) with their defaults, and the
// class last shown on the editing screen. One per runtime, loaded from the resource "ClassManager" on first
// use.
#include <string_view>

#include "core/player_class.h"
#include "loadout/class_load_out_target.h"

namespace kora {

class gx_ClassManager {
  public:
    PlayerClass m_Class = PlayerClass::Assault;

    // Defaults used while a key is absent, in stored order (Assault, Enginner, Support, Recon).
    int DefaulPrimaryAssault = 0, DefaulSecundaryAssault = 1, DefaulKnifeAssault = 2,
        DefaulGrenadeAssault = 3;
    int DefaulPrimaryEnginner = 0, DefaulSecundaryEnginner = 1, DefaulKnifeEnginner = 2,
        DefaulGrenadeEnginner = 3;
    int DefaulPrimarySupport = 0, DefaulSecundarySupport = 1, DefaulKnifeSupport = 2,
        DefaulGrenadeSupport = 3;
    int DefaulPrimaryRecon = 0, DefaulSecundaryRecon = 1, DefaulKnifeRecon = 2, DefaulGrenadeRecon = 3;

    // Current values; setting one does not store it.
    int PrimaryAssault = 0, SecundaryAssault = 1, KnifeAssault = 2, GrenadeAssault = 3;
    int PrimaryEnginner = 0, SecundaryEnginner = 1, KnifeEnginner = 2, GrenadeEnginner = 3;
    int PrimarySupport = 0, SecundarySupport = 1, KnifeSupport = 2, GrenadeSupport = 3;
    int PrimaryRecon = 0, SecundaryRecon = 1, KnifeRecon = 2, GrenadeRecon = 3;

    // The runtime's asset, loaded (and read from the store) on first use; a missing or malformed resource is
    // logged and the code defaults are used.
    static gx_ClassManager* Instance();

    // Reads the class and the sixteen ids from the store.
    void GetID();
    void Init() { GetID(); }
    // Stores all sixteen current values and logs "Class saved!".
    void SaveClass() const;
    // Deletes the sixteen loadout keys (not "ClassID" nor the current-class key) and logs "Keys Cleaned!".
    void DeleteKeys() const;
    // Hands the stored values to a gun manager's class records, then fills its equipment with its match
    // class. An id never stored, or one the gun manager cannot put into that slot, leaves the designer's
    // record.
    void SetUpClasses(ClassLoadOutTarget& gm) const;

    // The current value of one class and slot; null for a class or slot out of range.
    int* Current(PlayerClass pc, int slot);
    int CurrentOr(PlayerClass pc, int slot, int fallback) const;
    // The stored key of one class and slot; empty for a class or slot out of range.
    static std::string_view KeyOf(PlayerClass pc, int slot);
    // The stored class code: Assault 0, Engineer 1, Support 2, Recon 3; -1 outside the enumeration.
    static int ClassCode(PlayerClass pc);
};

}  // namespace kora
