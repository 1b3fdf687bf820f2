// The logged-in account as plug-ins reach it.
#pragma once

struct PlayerAccount;

// The logged-in account (made, or logged in with its password), or null while nobody is logged in.
// The account chosen in the accounts' list is not logged in by the choice.
PlayerAccount* GetCurrentAccount();
