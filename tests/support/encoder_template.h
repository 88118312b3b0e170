#pragma once
// A template in the encoder's own job format, for the tests that run a
// stand-in encoder on the job list: the stand-in reads the file that a
// job's script opens and writes a small AVI file to the file that it saves.

namespace zantor::testing {

inline constexpr char kEncoderTemplate[] =
    "// $job \"Job %cnt%\"\r\n"
    "// $input \"%openfile1%\"\r\n"
    "// $output \"%savefile1%\"\r\n"
    "// $state 0\r\n"
    "// $script\r\n"
    "\r\n"
    "VirtualDub.Open(\"%openfile2%\",0,0);\r\n"
    "VirtualDub.SaveAVI(\"%savefile2%\");\r\n"
    "VirtualDub.Close();\r\n"
    "\r\n"
    "// $endjob\r\n";

}  // namespace zantor::testing
