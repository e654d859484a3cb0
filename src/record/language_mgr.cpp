/*
 * Looks a numbered message up in the language the device is set to. GetMsg asks the engine for the
 * system language, TableFor reduces it to one of three tables, and a small getter per table copies
 * the text out. No step reads an instance member, and waking only registers the component as the
 * scene's manager.
 */
#include "record/language_mgr.hpp"

#include "engine/current.hpp"
#include "engine/log.hpp"

namespace record {

engine::Ref<LanguageMgr> LanguageMgr::current;

std::string LanguageMgr::GetMsg(int iIndex) {
    switch (TableFor(GetMyLanguage())) {
        case MessageLanguage::Korean:
            return GetKorean(iIndex);
        case MessageLanguage::Japanese:
            return GetJapan(iIndex);
        case MessageLanguage::English:
            break;
    }
    return GetEnglish(iIndex);
}

engine::SystemLanguage LanguageMgr::GetMyLanguage() {
    return engine::app().system_language();
}

// Both english and other leave the switch, so a device in an unlisted language, say French, gets
// the English table.
MessageLanguage LanguageMgr::TableFor(engine::SystemLanguage language) noexcept {
    switch (language) {
        case engine::SystemLanguage::korean:
            return MessageLanguage::Korean;
        case engine::SystemLanguage::japanese:
            return MessageLanguage::Japanese;
        case engine::SystemLanguage::english:
        case engine::SystemLanguage::other:
            break;
    }
    return MessageLanguage::English;
}

void LanguageMgr::awake() {
    engine::claim_current(current, this, engine::LogLevel::error, "not Single LanguageMgr");
}

std::string LanguageMgr::GetKorean(int iIndex) {
    // message_text returns a view; the copy gives the caller a string of its own.
    return std::string(message_text(MessageLanguage::Korean, iIndex));
}

std::string LanguageMgr::GetJapan(int iIndex) {
    return std::string(message_text(MessageLanguage::Japanese, iIndex));
}

std::string LanguageMgr::GetEnglish(int iIndex) {
    return std::string(message_text(MessageLanguage::English, iIndex));
}

}  // namespace record
