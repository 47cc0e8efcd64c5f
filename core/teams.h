// teams.h - the two team codes.
#pragma once

enum { TEAM_GIGN = 0, TEAM_TERRO = 1 };
