// A second program of an office, for the tests of messages polled by several programs at once:
//
//   office_peer poll NODE DIR NAME ROUNDS   accepts every message to NAME (the set in NODE/DIR)
//                                           with the acknowledgement, for ROUNDS rounds of
//                                           "Check Now"; prints the number of messages shown
//   office_peer stop-after-store NODE DIR NAME   accepts the first message, prints "stored"
//                                           once its item is stored and then waits to be killed
//                                           before the message is deleted
#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <string>

#include "support/office_desk.h"

using oravel::EventChoice;
using oravel::test::Desk;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 5) return 2;
    const std::string command = argv[1];
    Desk desk(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
              QString::fromLocal8Bit(argv[4]));
    if (!desk.Open()) return 3;

    if (command == "poll" && argc == 6) {
        const int rounds = std::atoi(argv[5]);
        for (int i = 0; i < rounds; ++i) {
            for (int n = 0; n < 1000; ++n) desk.Choose(EventChoice::Accept, 3);
            desk.poll.CheckNow();
            desk.choices.clear();
        }
        std::printf("%d\n", int(desk.shown.size()));
        return 0;
    }
    if (command == "stop-after-store") {
        desk.Choose(EventChoice::Accept, 3);
        desk.poll.afterStored = [] {
            std::printf("stored\n");
            std::fflush(stdout);
            for (;;) QThread::sleep(1);
        };
        desk.poll.Poll();
        return 4;  // never reached while the message waits
    }
    return 2;
}
