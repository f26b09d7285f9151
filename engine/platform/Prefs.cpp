#include "engine/platform/Prefs.hpp"

#include "engine/platform/SaneRange.hpp"

namespace engine {
namespace {

// Built on first use and kept until exit, so values set here are still there after an installed
// store is taken away again.
KeyValueStore& MemoryStore() {
    static const std::unique_ptr<KeyValueStore> store = KeyValueStore::InMemory();
    return *store;
}

KeyValueStore* current = nullptr;

} // namespace

void Prefs::Use(KeyValueStore* store) {
    current = store;
    detail::ForgetReportedValues(); // another store's bad values are news again
}

KeyValueStore& Prefs::Store() { return current ? *current : MemoryStore(); }

std::int32_t Prefs::GetInt(std::string_view key, std::int32_t defaultValue) { return Store().GetInt(key, defaultValue); }
void Prefs::SetInt(std::string_view key, std::int32_t value) { Store().SetInt(key, value); }
float Prefs::GetFloat(std::string_view key, float defaultValue) { return Store().GetFloat(key, defaultValue); }
void Prefs::SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Store().GetString(key, defaultValue);
}
void Prefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
bool Prefs::HasKey(std::string_view key) { return Store().HasKey(key); }
void Prefs::Save() { Store().RequestFlush(); }
void Prefs::Commit() { Store().Commit(); }

// previous_ copies the pointer in the initializer list, before Use replaces it in the body.
ScopedPrefs::ScopedPrefs() : store_(KeyValueStore::InMemory()), previous_(current) { Prefs::Use(store_.get()); }

ScopedPrefs::~ScopedPrefs() { Prefs::Use(previous_); }

} // namespace engine
