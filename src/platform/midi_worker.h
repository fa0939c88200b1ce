// The MIDI module's worker (internal to the platform): one thread that does the module's
// slow steps, in the order they are asked for, away from the game thread and from the mix:
// opening FluidSynth, parsing the sound font, loading a song's instruments, reading a song
// (FluidSynth's player parses the whole file at once), and freeing what a song took (a big
// song holds a million events). Jobs never take the mixer lock, so a mix may wait for one.
//
// The thread lives as long as the process. When the process exits, the job that runs is
// waited for (a sound font being read stops at its next read, see Midi_CancelFontReads)
// and the jobs after it are dropped. A fork waits for the job that runs too; the jobs after it
// are run in the parent and in the child alike, each by a thread of its own.
#pragma once

#include <functional>

// Runs `job` on the worker after every job posted before it.
void MidiWorker_Post(std::function<void()> job);
// Waits until every job posted so far has run. Never called from a job.
void MidiWorker_WaitIdle();
// True once the process has begun to exit: a job in progress ends as soon as it can.
bool MidiWorker_Exiting();
