#pragma once
// The extension plugin and the registry its declarations fill. Each extension is one
// derived class (zeph/Plugins.h); every declaration of a use creates one plugin object,
// and the plugins of one name share the load of the first one registered, their master.

#include <map>
#include <string>

namespace zeph {

class zephPlugin;

// Ordered map from extension string to the first plugin registered under it; iteration
// is in ascending string order. Holds plugins it does not own.
class zephRegistry {
 public:
  // The process-wide registry that ZEPH_LOAD and ZEPH_REQUIRE fill during static
  // initialisation: created on first use and never freed.
  static zephRegistry& global();

  // Registers `plugin`, whose name is set: the first plugin of a name is inserted; a
  // later one is linked to it (its master becomes the registered plugin and both become
  // required when either is).
  void add(zephPlugin& plugin);

  const std::map<std::string, zephPlugin*>& plugins() const { return m_Plugins; }

 private:
  std::map<std::string, zephPlugin*> m_Plugins;
};

class zephPlugin {
 public:
  explicit zephPlugin(bool required);
  virtual ~zephPlugin();

  // Fetches the entry points and says whether the extension is usable; sets the
  // unadvertised flag where the form tests the extension string. The base says true.
  virtual bool load();

  // Loads at most once and returns the stored result afterwards. A linked plugin takes
  // its master's result (loading the master first); an unadvertised plugin never counts
  // as loaded.
  bool loadOnce();

  const std::string& name() const { return m_Name; }
  bool loaded() const { return m_Loaded; }
  bool required() const { return m_Required; }
  bool tried() const { return m_Tried; }
  bool unadvertised() const { return m_Unadvertised; }
  zephPlugin* master() const { return m_Master; }

 protected:
  // Sets the name, then registers this plugin in `registry` (which must outlive it).
  void registerAs(const char* name, zephRegistry& registry);

  void setUnadvertised(bool unadvertised) { m_Unadvertised = unadvertised; }

 private:
  friend class zephRegistry;

  std::string m_Name = "[unknown]";
  bool m_Loaded = false;
  bool m_Required;
  bool m_Tried = false;
  bool m_Unadvertised = false;
  zephPlugin* m_Master = nullptr;
};

}  // namespace zeph
