// The sample mission's plain-text files as the tests read them: the words of each line ('#' begins a
// comment) and the patrols' paths of "mission.ptl".
#pragma once
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/test_paths.h"

namespace sample_mission {

inline std::vector<std::vector<std::string>> LineWords(const std::string& text)
{
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::vector<std::string> found;
        for (std::string word; words >> word;)
            found.push_back(word);
        if (!found.empty())
            lines.push_back(found);
    }
    return lines;
}

// The words of "data/sample/mission/map_01/<name>".
inline std::vector<std::vector<std::string>> FileWords(const char* name)
{
    return LineWords(ReadFileBytes(TestDataDir() + "/../../data/sample/mission/map_01/" + name));
}

struct PatrolPath {
    std::vector<std::string> points;  // the envelopes' names, in the walking order
    bool loop = false;
};

// Each path of "mission.ptl" by its name.
inline std::map<std::string, PatrolPath> PatrolPaths()
{
    std::map<std::string, PatrolPath> paths;
    PatrolPath* path = nullptr;
    for (const std::vector<std::string>& words : FileWords("mission.ptl")) {
        if (words[0] == "path" && words.size() > 1)
            path = &paths[words[1]];
        else if (path && words[0] == "flag" && words.size() > 1)
            path->loop = words[1] == "LOOP";
        else if (path && words[0] == "point" && words.size() > 1)
            path->points.push_back(words[1]);
    }
    return paths;
}

}  // namespace sample_mission
