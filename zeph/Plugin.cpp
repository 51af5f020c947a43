/*
 * Derived plugins join a registry from their constructors; a later load runs through the first
 * plugin of each name, and linked ones take its result.
 */
#include "zeph/Plugin.h"

namespace zeph {

zephRegistry& zephRegistry::global() {
  // A function-local static lets declarations register in whatever order compile units initialise.
  static zephRegistry* s_Registry = new zephRegistry;
  return *s_Registry;
}

void zephRegistry::add(zephPlugin& plugin) {
  const auto found = m_Plugins.find(plugin.m_Name);
  if (found == m_Plugins.end()) {
    m_Plugins.emplace(plugin.m_Name, &plugin);
    return;
  }
  zephPlugin& registered = *found->second;
  plugin.m_Master = &registered;
  const bool required = plugin.m_Required || registered.m_Required;
  plugin.m_Required = required;
  // zephInit visits only the registered plugin, so a later required use must mark it here.
  registered.m_Required = required;
}

zephPlugin::zephPlugin(bool required) : m_Required(required) {}

zephPlugin::~zephPlugin() = default;

bool zephPlugin::load() { return true; }

bool zephPlugin::loadOnce() {
  if (m_Tried) return m_Loaded;
  m_Tried = true;
  bool result = m_Master != nullptr ? m_Master->loadOnce() : load();
  // load() sets the flag, so this test must follow it.
  if (result && m_Unadvertised) result = false;
  m_Loaded = result;
  return result;
}

void zephPlugin::registerAs(const char* name, zephRegistry& registry) {
  m_Name = name;
  registry.add(*this);
}

}  // namespace zeph
