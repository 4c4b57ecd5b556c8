#pragma once
// The plug-ins compiled into the program, in one list whose order is the registry's: the
// default order of the checks in Preferences, and the order in which the shortcut plug-ins are
// asked for a key. The start-up appends them after the external check programs.
#include <QString>
#include <cstdint>

// The unit a built-in plug-in comes from.
enum class PluginModule : uint8_t { SQLQueryCheck, ShortKeys, ItemsCheck, HTMLChecks };

// Registers every built-in plug-in in the list's order; the prober check runs the prober of
// programFolder (ending with "/").
void registerBuiltInPlugins(const QString &programFolder);
// Only those of one unit, in the list's order, so that the unit's tests set up its part alone.
void registerBuiltInPlugins(const QString &programFolder, PluginModule module);
