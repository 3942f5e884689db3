/*
 * Turns what the sound server or PortAudio reports into the chooser's entries, and maps a
 * remembered name back onto such a list. With a server, the default entry comes first, then one
 * entry per sink; without one, PortAudio's outputs are listed. The three built-in entries close
 * the list in either case.
 */
#include "platform/audio/OutputList.h"

#include "platform/audio/BuiltInCard.h"

std::vector<OutputEntry> BuildOutputList(const std::optional<ServerSinks>& server,
                                         const std::vector<PortAudioSink>& portAudio) {
    std::vector<OutputEntry> list;
    if (server) {
        std::string name = kDefaultOutputName;
        for (const ServerSink& sink : server->sinks)
            if (sink.name == server->defaultSink) name += " (" + sink.description + ")";
        // An empty sink here means the server's default is played, whichever device that is.
        list.push_back({name, OutputKind::ServerDefault, {}});
        // A sink with an empty description is listed by its server name, so no entry shows blank.
        for (const ServerSink& sink : server->sinks)
            list.push_back({sink.description.empty() ? sink.name : sink.description,
                            OutputKind::ServerSink, sink.name});
    } else {
        for (const PortAudioSink& sink : portAudio)
            list.push_back({sink.name, OutputKind::PortAudio, sink.name});
    }
    list.push_back({kLoopbackName, OutputKind::Loopback, {}});
    list.push_back({kRcNetworkName, OutputKind::RcNetwork, {}});
    list.push_back({kTestDeviceName, OutputKind::TestDevice, {}});
    return list;
}

const OutputEntry* FindOutput(const std::vector<OutputEntry>& list, const std::string& name) {
    // The first match wins, so with duplicate names the earlier entry is returned.
    for (const OutputEntry& e : list)
        if (e.name == name) return &e;
    // "Default output (what it was then)" still means the default.
    if (name.rfind(kDefaultOutputName, 0) == 0)
        for (const OutputEntry& e : list)
            if (e.kind == OutputKind::ServerDefault) return &e;
    return nullptr;
}
