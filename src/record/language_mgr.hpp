#pragma once
// LanguageMgr: the message by number in the device's language. The language is not a stored
// setting; it follows the device and is read again on every lookup, so texts built after a
// language change use the new language while texts already shown keep the old one.
//
// The manager is a scene singleton (static `current`), but a lookup uses no state of an
// instance: callers write LanguageMgr::GetMsg(i), which gives the same text whether or not
// a manager is alive in the scene (a label that starts before the manager woke, or in a
// scene without one, still reads its text).
//
// Main thread only.

#include <string>

#include "engine/app.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "record/language_tables.hpp"

namespace record {

class LanguageMgr : public engine::Component {
  public:
    // The live manager of the scene; empty before one wakes and once it is destroyed.
    static engine::Ref<LanguageMgr> current;

    // Message iIndex in the device language: the Korean table on a Korean device, the
    // Japanese one on a Japanese device, English on any other. A number outside 0 to 502
    // gives " " (English, Korean) or "1" (Japanese).
    static std::string GetMsg(int iIndex);

    // The device's system language (the engine's application service).
    static engine::SystemLanguage GetMyLanguage();

    // The table GetMsg reads for a device language.
    static MessageLanguage TableFor(engine::SystemLanguage language) noexcept;

    // Claims `current`; a second live manager writes "not Single LanguageMgr" to the error
    // log and leaves the first in place.
    void awake() override;

  private:
    static std::string GetKorean(int iIndex);
    static std::string GetJapan(int iIndex);
    static std::string GetEnglish(int iIndex);
};

}  // namespace record
