#pragma once

#include <pluginterfaces/base/ipluginbase.h>

#include <string>

namespace vst3check
{
    // The plug-in's shared object, loaded and entered the way a Linux host does it.
    class PluginModule
    {
    public:
        // Locates the binary inside a bundle folder; empty with a message in error when there is none.
        static std::string findBinary (const std::string& bundlePath, std::string& error);

        explicit PluginModule (const std::string& binaryPath);
        ~PluginModule();

        PluginModule (const PluginModule&) = delete;
        PluginModule& operator= (const PluginModule&) = delete;

        bool isLoaded() const noexcept { return handle != nullptr; }
        const std::string& getLoadError() const noexcept { return loadError; }

        bool hasEntryPoints() const noexcept;
        bool enter();
        bool exit();

        // The factory, with one reference that the caller owns; null when the module has none.
        Steinberg::IPluginFactory* getFactory();

        // Unloads the shared object; the module must have been exited and every object released.
        void unload();

    private:
        template <class Function>
        Function lookUp (const char* name) const;

        void* handle = nullptr;
        std::string loadError;
        bool entered = false;
    };
}
