// The plug-ins compiled into the program and their order.
#include "builtinplugins.h"

#include "htmlchecks.h"
#include "itemscheck.h"
#include "pellorinplugin.h"
#include "shortkeys.h"
#include "sqlquerycheck.h"

#include <memory>

namespace {
using PluginMaker = std::unique_ptr<TPellorinPlugin> (*)(const QString &programFolder);

template <class T> std::unique_ptr<TPellorinPlugin> makePlugin(const QString &) { return std::make_unique<T>(); }

std::unique_ptr<TPellorinPlugin> makeProberCheck(const QString &programFolder)
{
    auto check = std::make_unique<TGroupSQLCheck>();
    check->m_proberProgram = proberProgramIn(programFolder);
    check->m_maskFileName = maskFileIn(programFolder);
    return check;
}

struct BuiltInPlugin {
    PluginModule module;
    PluginMaker make;
};

// A new check takes its default place in Preferences by its place here.
constexpr BuiltInPlugin kBuiltInPlugins[] = {
    {PluginModule::SQLQueryCheck, makePlugin<TSQLParamCheck>},
    {PluginModule::SQLQueryCheck, makeProberCheck},
    {PluginModule::ShortKeys, makePlugin<TOpenExternalFile>},
    {PluginModule::ShortKeys, makePlugin<TMoveWQFComponents>},
    {PluginModule::ShortKeys, makePlugin<TRequote>},
    {PluginModule::ItemsCheck, makePlugin<TDeveloperRights>},
    {PluginModule::ItemsCheck, makePlugin<TSQLUnderLoopCheck>},
    {PluginModule::ItemsCheck, makePlugin<TSVarCheck>},
    {PluginModule::ItemsCheck, makePlugin<TConnectCheck>},
    {PluginModule::ItemsCheck, makePlugin<TUnconnectCheck>},
    {PluginModule::ItemsCheck, makePlugin<TFileNameCheck>},
    {PluginModule::ItemsCheck, makePlugin<TTemplateNameCheck>},
    {PluginModule::ItemsCheck, makePlugin<TIFCondCheck>},
    {PluginModule::HTMLChecks, makePlugin<THTMLVerify>},
};
} // namespace

void registerBuiltInPlugins(const QString &programFolder)
{
    for (const BuiltInPlugin &plugin : kBuiltInPlugins)
        RegisterPlugin(plugin.make(programFolder));
}

void registerBuiltInPlugins(const QString &programFolder, PluginModule module)
{
    for (const BuiltInPlugin &plugin : kBuiltInPlugins)
        if (plugin.module == module)
            RegisterPlugin(plugin.make(programFolder));
}
