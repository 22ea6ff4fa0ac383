#include "brain/CommandInput.h"

#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/Process.h"

namespace zivor {

TCommandInput::TCommandInput() {
    // Blocked in a read at the process's end, the thread must not be joined.
    std::thread([this] { Read(); }).detach();
}

std::string TCommandInput::Next() {
    std::unique_lock<std::mutex> Guard(Lock);
    Busy = false;
    Arrived.wait(Guard, [this] { return Ended || !Pieces.empty(); });
    if (Pieces.empty()) return {};
    std::string Piece = std::move(Pieces.front());
    Pieces.pop_front();
    HeldBytes -= Piece.size();
    Busy = true;
    Taken.notify_one();
    return Piece;
}

void TCommandInput::Read() {
    char Buffer[4096];
    std::vector<std::string> Lines;
    for (;;) {
        {
            std::unique_lock<std::mutex> Guard(Lock);
            Taken.wait(Guard, [this] { return HeldBytes < MaxHeldBytes; });
        }
        long Got = ReadStandardInput(Buffer, sizeof Buffer);
        Lines.clear();
        if (Got > 0) Splitter.Feed({Buffer, static_cast<size_t>(Got)}, Lines);
        std::lock_guard<std::mutex> Guard(Lock);
        if (Got <= 0) {
            Ended = true;
            Arrived.notify_one();
            return;
        }
        // An END that comes with its commands is handled in its turn, after them; one that
        // comes while earlier commands are at work stops them, writing nothing more.
        if (Busy || !Pieces.empty())
            for (const std::string& Line : Lines)
                if (ParseCommand(Line).Kind == TCommandKind::End) std::_Exit(0);
        Pieces.emplace_back(Buffer, static_cast<size_t>(Got));
        HeldBytes += Pieces.back().size();
        Arrived.notify_one();
    }
}

} // namespace zivor
