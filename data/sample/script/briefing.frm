# The sample mission's briefing, one text per campaign mode (keys ending _0 for mode 0, _1 for mode 2,
# _2 for the others): the sample has one mission, so the three tell the same. Line ends are dropped,
# not read as blanks, and a blank before a tag goes: a sentence stays on one line, and a tab of 1
# stands for the blank before a value. The weapon carried is named by its own locale text
# ("name" of locale\<language>\<the weapon's file name>.asc), so the text follows the weapon chosen.
<intro_0>
<font color=FFFFD040>Outpost at the crossing</font><br><br>
Enemy riflemen hold the outpost: three guards in front of the huts, one patrol at the right end of the fence and one at the right hut; they see 4 metres. Take the supplies on your left, then walk straight ahead to the gate: the road leads to the patrol. Go no further, and do not fire: a shot brings them all.<br><br>
<font color=FF90D070>Objectives</font><br>
-<tab offset=1><inc source="map_01.objectives.obj0"><br>
-<tab offset=1><inc source="map_01.objectives.obj1"><br><br>
You carry:<tab offset=1><inc source="$gs_curprimaryweapon.name">.
</intro_0>
<intro_1>
<font color=FFFFD040>Outpost at the crossing</font><br><br>
Enemy riflemen hold the outpost: three guards in front of the huts, one patrol at the right end of the fence and one at the right hut; they see 4 metres. Take the supplies on your left, then walk straight ahead to the gate: the road leads to the patrol. Go no further, and do not fire: a shot brings them all.<br><br>
<font color=FF90D070>Objectives</font><br>
-<tab offset=1><inc source="map_01.objectives.obj0"><br>
-<tab offset=1><inc source="map_01.objectives.obj1"><br><br>
You carry:<tab offset=1><inc source="$gs_curprimaryweapon.name">.
</intro_1>
<intro_2>
<font color=FFFFD040>Outpost at the crossing</font><br><br>
Enemy riflemen hold the outpost: three guards in front of the huts, one patrol at the right end of the fence and one at the right hut; they see 4 metres. Take the supplies on your left, then walk straight ahead to the gate: the road leads to the patrol. Go no further, and do not fire: a shot brings them all.<br><br>
<font color=FF90D070>Objectives</font><br>
-<tab offset=1><inc source="map_01.objectives.obj0"><br>
-<tab offset=1><inc source="map_01.objectives.obj1"><br><br>
You carry:<tab offset=1><inc source="$gs_curprimaryweapon.name">.
</intro_2>
