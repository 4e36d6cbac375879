// The SARIF Multitool's verdict on a log that checkstrings wrote.
#pragma once

#include <string>

#include "test_util.h"

// Validates the SARIF log `name` in `dir` with the Multitool `multitool`.
// "" when it validates and the validator's own log holds no error about it
// (it may advise, for instance that the tool has no web page); else what
// the validator said.
inline std::string SarifValidationErrors(const std::string& multitool, const ScratchDir& dir,
                                         const std::string& name) {
  RunResult validate = RunProgram(
      multitool, {"validate", dir.File(name), "--output", dir.File("validation.sarif")}, dir.path);
  if (validate.status != 0)
    return "exit status " + std::to_string(validate.status) + ": " + validate.out + validate.err;
  const std::string errors =
      "import json, sys\n"
      "log = json.load(open(sys.argv[1], encoding='utf-8-sig'))\n"
      "for r in log['runs'][0].get('results', []):\n"
      "    if r.get('level', 'warning') == 'error':\n"
      "        print(r['ruleId'], r['message'])\n";
  RunResult validation = RunProgram("/usr/bin/env", {"python3", "-c", errors,
                                                     dir.File("validation.sarif")}, dir.path);
  return validation.err + validation.out;
}
