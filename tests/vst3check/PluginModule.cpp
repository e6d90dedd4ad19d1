/*
 * Finds the shared object inside a bundle folder and drives it through the dynamic loader. The
 * path from findBinary goes to the constructor, which opens it; enter, getFactory, exit and unload
 * then follow in that order. They share the loader's handle and a flag that enter sets and exit
 * clears, and unload reads that flag to decide whether the object may be closed. Failures come
 * back as a message, a false or a null.
 */
#include "PluginModule.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace vst3check
{
    namespace
    {
        // Where a Linux VST3 bundle keeps the binary for this machine.
        constexpr const char* architectureFolder = "Contents/x86_64-linux/";
        constexpr const char* bundleSuffix = ".vst3";

        using ModuleEntryFunction = bool (*) (void*);
        using ModuleExitFunction = bool (*)();
        using GetFactoryFunction = Steinberg::IPluginFactory*(PLUGIN_API*) ();

        bool isDirectory (const std::string& path)
        {
            struct stat status
            {};
            return stat (path.c_str(), &status) == 0 && S_ISDIR (status.st_mode);
        }

        bool isFile (const std::string& path)
        {
            struct stat status
            {};
            return stat (path.c_str(), &status) == 0 && S_ISREG (status.st_mode);
        }
    }

    std::string PluginModule::findBinary (const std::string& bundlePath, std::string& error)
    {
        auto bundle = bundlePath;

        // The suffix test and the name below need the last path component, so "out/Gain.vst3//"
        // becomes "out/Gain.vst3". The size bound leaves a lone "/" as it is.
        while (bundle.size() > 1 && bundle.back() == '/')
            bundle.pop_back();

        const auto suffixLength = std::string (bundleSuffix).size();
        struct stat status
        {};

        if (stat (bundle.c_str(), &status) != 0)
        {
            error = "'" + bundlePath + "' does not exist: expected the path of a VST3 bundle folder (name.vst3)";
            return {};
        }

        // The length test comes first because the subtraction after it would wrap around for a
        // path shorter than the suffix.
        if (bundle.size() <= suffixLength || bundle.compare (bundle.size() - suffixLength, suffixLength, bundleSuffix) != 0
            || ! isDirectory (bundle))
        {
            error = "'" + bundlePath + "' is not a VST3 bundle: expected a folder whose name ends in " + bundleSuffix;
            return {};
        }

        const auto slash = bundle.find_last_of ('/');
        const auto name = bundle.substr (slash == std::string::npos ? 0 : slash + 1);
        // For "out/Gain.vst3" the name is "Gain.vst3" and the result
        // "out/Gain.vst3/Contents/x86_64-linux/Gain.so": the binary has to carry the bundle's own
        // name.
        const auto binary = bundle + "/" + architectureFolder + name.substr (0, name.size() - suffixLength) + ".so";

        if (! isFile (binary))
        {
            error = "the bundle '" + bundlePath + "' has no binary for this machine: expected '" + binary + "'";
            return {};
        }

        return binary;
    }

    PluginModule::PluginModule (const std::string& binaryPath)
    {
        // RTLD_NOW resolves the functions the binary needs here, so a missing one shows up as a
        // load error and not at its first call. RTLD_LOCAL keeps its symbols from serving objects
        // loaded later.
        handle = dlopen (binaryPath.c_str(), RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
            loadError = dlerror();
    }

    PluginModule::~PluginModule()
    {
        unload();
    }

    template <class Function>
    Function PluginModule::lookUp (const char* name) const
    {
        return handle != nullptr ? reinterpret_cast<Function> (dlsym (handle, name)) : nullptr;
    }

    bool PluginModule::hasEntryPoints() const noexcept
    {
        return lookUp<ModuleEntryFunction> ("ModuleEntry") != nullptr
            && lookUp<ModuleExitFunction> ("ModuleExit") != nullptr
            && lookUp<GetFactoryFunction> ("GetPluginFactory") != nullptr;
    }

    bool PluginModule::enter()
    {
        const auto moduleEntry = lookUp<ModuleEntryFunction> ("ModuleEntry");
        // A missing or refusing ModuleEntry leaves the flag false, so unload may still close the
        // object.
        entered = moduleEntry != nullptr && moduleEntry (handle);
        return entered;
    }

    bool PluginModule::exit()
    {
        const auto moduleExit = lookUp<ModuleExitFunction> ("ModuleExit");
        const auto exited = moduleExit != nullptr && moduleExit();
        // Cleared whatever ModuleExit answered, so a failed exit does not keep the object loaded.
        entered = false;
        return exited;
    }

    Steinberg::IPluginFactory* PluginModule::getFactory()
    {
        const auto getPluginFactory = lookUp<GetFactoryFunction> ("GetPluginFactory");
        return getPluginFactory != nullptr ? getPluginFactory() : nullptr;
    }

    void PluginModule::unload()
    {
        if (handle == nullptr)
            return;

        // A module left entered is never unloaded under its own feet.
        if (! entered)
            dlclose (handle);

        // Forgotten even when the object stays mapped, which makes a second call, such as the
        // destructor's after an explicit unload, do nothing.
        handle = nullptr;
    }
}
