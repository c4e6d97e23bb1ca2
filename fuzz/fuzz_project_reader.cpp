// libFuzzer entry: any bytes as a project file, read into a fresh document.
// A file that cannot be read must end in EProjectFileError or a refusal,
// never in a crash, a hang or a sanitizer report.
#include "document/ProjectFileLines.h"
#include "document/ProjectFileReader.h"
#include "document/dm_Dirt.h"
#include "platform/core/Fakes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct Project {
    gv::FakeUserInterface ui;
    gv::FakeBusyDialog busy{&ui};
    gv::FakeMessageSink messages;
    gv::FakeDocumentHost host;
    TdmDirt doc{host, ui, busy, messages};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Project* p = new Project;
    p->doc.Initialize();
    p->ui.boxes.clear();
    p->messages.take();
    // Every other input accepts a checksum mismatch, so that damaged
    // records behind a wrong checksum are read as well.
    if (size > 0 && (data[0] & 1))
        p->ui.answer(gv::MsgButton::Yes);
    try {
        TProjectFileReader reader(p->doc, "fuzz.ewd");
        (void)reader.Read(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const EProjectFileError&) {
    }
    while (p->ui.pendingAnswers() > 0)
        p->ui.messageBox({});
    return 0;
}
