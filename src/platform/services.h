#pragma once

class Clock;
class Drives;
class ScreenInfo;
class MessageBox;
class SoundPlayer;

// What the program reaches outside itself and what tests replace: main() builds the real ones,
// tests build stand-ins.
struct Services
{
    MessageBox &messages;
    SoundPlayer &sound;
    ScreenInfo &screen;
    Clock &clock;
    Drives &drives;
};
