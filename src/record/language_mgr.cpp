#include "record/language_mgr.hpp"

#include "engine/current.hpp"
#include "engine/log.hpp"

engine::Ref<LanguageMgr> LanguageMgr::current;

std::string LanguageMgr::GetMsg(int iIndex) {
    switch (TableFor(GetMyLanguage())) {
        case record::MessageLanguage::Korean:
            return GetKorean(iIndex);
        case record::MessageLanguage::Japanese:
            return GetJapan(iIndex);
        case record::MessageLanguage::English:
            break;
    }
    return GetEnglish(iIndex);
}

engine::SystemLanguage LanguageMgr::GetMyLanguage() {
    return engine::app().system_language();
}

record::MessageLanguage LanguageMgr::TableFor(engine::SystemLanguage language) noexcept {
    switch (language) {
        case engine::SystemLanguage::korean:
            return record::MessageLanguage::Korean;
        case engine::SystemLanguage::japanese:
            return record::MessageLanguage::Japanese;
        case engine::SystemLanguage::english:
        case engine::SystemLanguage::other:
            break;
    }
    return record::MessageLanguage::English;
}

void LanguageMgr::awake() {
    engine::claim_current(current, this, engine::LogLevel::error, "not Single LanguageMgr");
}

std::string LanguageMgr::GetKorean(int iIndex) {
    return std::string(record::message_text(record::MessageLanguage::Korean, iIndex));
}

std::string LanguageMgr::GetJapan(int iIndex) {
    return std::string(record::message_text(record::MessageLanguage::Japanese, iIndex));
}

std::string LanguageMgr::GetEnglish(int iIndex) {
    return std::string(record::message_text(record::MessageLanguage::English, iIndex));
}
