// The desktop's run: a session played to its end by a loop of frames (a window's, the playtest
// driver's, the random player's or a headless run of some seconds), then finished.

#include "app/App.hpp"

#include "app/Monkey.hpp"
#include "app/Playtest.hpp"
#include "app/Session.hpp"
#include "app/Window.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/StopRequest.hpp"
#include "engine/platform/DataFolder.hpp"
#include "engine/platform/KeyValueStore.hpp"
#include "engine/platform/SaveDump.hpp"

#include <ostream>
#include <system_error>

namespace app {

namespace {

/// Prints every stored key without changing anything: no folder or file is created, a
/// damaged file stays where it is.
int DumpSave(const Options& options, std::ostream& out, std::ostream& err) {
    const engine::DataFolderResult folder = engine::DataFolder::Locate(options.dataDir);
    if (!folder.ok()) {
        err << "supermarket: " << folder.error << "\n";
        return 2;
    }
    const std::filesystem::path saveFile = engine::DataFolder::SaveFile(folder.path);
    std::error_code ec;
    if (!std::filesystem::exists(saveFile, ec)) {
        err << "supermarket: there is no save file at " << saveFile.string() << "; nothing to print\n";
        return 3;
    }
    const engine::StoreOpenResult opened = engine::KeyValueStore::OpenReadOnly(saveFile);
    if (!opened.ok()) {
        err << "supermarket: " << opened.error << "\n";
        return 2;
    }
    out << engine::FormatSaveDump(*opened.store);
    return 0;
}

/// Plays the session's frames as its options say until its end; the exit code.
int Play(Session& session, std::ostream& err) {
    const Options& options = session.options();
    engine::Engine& engine = session.engine();
    if (session.windowed()) {
        app::WindowOptions window;
        window.seconds = options.seconds;
        window.screenshot = options.screenshot;
        window.width = options.windowWidth;
        window.height = options.windowHeight;
        if (!options.playtest.empty())
            window.driver = [&](engine::Engine& e) { return RunPlaytestScript(e, session.script(), err, session.recorder()); };
        if (options.monkey)
            window.driver = [&](engine::Engine& e) { return RunMonkey(e, session.monkey(), *session.recorder(), err); };
        return app::RunWindow(engine, window);
    }
    if (!options.playtest.empty()) return RunPlaytestScript(engine, session.script(), err, session.recorder());
    if (options.monkey) return RunMonkey(engine, session.monkey(), *session.recorder(), err);
    engine.RunFor(options.seconds.value_or(10.0));
    return 0;
}

} // namespace

void RequestStop() { engine::StopRequest::Raise(); }

int Run(const Options& options, std::ostream& out, std::ostream& err) {
    if (options.help) {
        out << UsageText();
        return 0;
    }
    if (options.dumpSave) return DumpSave(options, out, err);
    int exitCode = 0;
    std::unique_ptr<Session> session = Session::Start(options, err, exitCode);
    if (!session) return exitCode;
    return session->Finish(Play(*session, err));
}

} // namespace app
