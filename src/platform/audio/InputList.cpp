/*
 * Builds the input list from the server's default and sources when the server answered, else from
 * PortAudio's default and other devices. The four built-in entries follow, and any empty key is
 * then filled with the entry's name.
 */
#include "platform/audio/InputList.h"

#include <algorithm>

#include "platform/audio/BuiltInCard.h"

std::vector<InputEntry> BuildInputList(const std::optional<ServerSources>& server,
                                       const PortAudioSources& portAudio) {
    std::vector<InputEntry> list;
    if (server) {
        std::string name = "Default input";
        for (const ServerSource& src : server->sources)
            if (src.name == server->defaultSource) name += " (" + src.description + ")";
        list.push_back({name, InputKind::ServerDefault, {}, -1, kServerDefaultKey});
        std::vector<ServerSource> sources = server->sources;
        // The server's order, with the monitors of its outputs after the real inputs.
        std::stable_partition(sources.begin(), sources.end(),
                              [](const ServerSource& src) { return !src.monitor; });
        for (const ServerSource& src : sources)
            list.push_back({src.description.empty() ? src.name : src.description,
                            InputKind::ServerSource, src.name, -1, src.name});
    } else {
        if (portAudio.defaultInput)
            list.push_back({portAudio.defaultInput->name,
                            InputKind::PortAudioDefault,
                            {},
                            portAudio.defaultInput->index,
                            kPortAudioDefaultKey});
        for (const PortAudioSource& src : portAudio.others)
            list.push_back({src.name,
                            InputKind::PortAudio,
                            {},
                            src.index,
                            "alsa:" + (src.alsaId.empty() ? src.name : src.alsaId)});
    }
    list.push_back({kTestSignalName, InputKind::TestSignal, {}, -1, kTestSignalKey});
    list.push_back({kLoopbackName, InputKind::Loopback, {}, -1, kLoopbackKey});
    list.push_back({kRcNetworkName, InputKind::RcNetwork, {}, -1, kRcNetworkKey});
    list.push_back({kTestDeviceName, InputKind::TestDevice, {}, -1, kTestDeviceKey});
    // An entry without a key of its own is what its name says.
    for (InputEntry& entry : list)
        if (entry.key.empty()) entry.key = entry.name;
    return list;
}
