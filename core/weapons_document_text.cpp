// weapons_document_text.cpp - the weapons document built into the program: the values the game uses for its 28 weapons.
#include "core/weapons_document.h"

namespace {

// Tab-indented XML, one weapon per arme element in weapon-index order.
constexpr char weaponsDocument[] = R"xml(<!DOCTYPE Armes>
<armes_bv>

	<arme lvl="1" cat="pistolet">
		<nom>USP</nom>
		<animation>_onehanded</animation>
		<md5>4b4614b9fed8b4371838d2eb6039c4c1</md5>
		<proprietes temps_recharge="3" deviance_h="1.5" dist_deb_att="3" vitesse="5" zoom="0" decalage_h="0" cadence="3" decalage_v="1" tirs="12" balles_par_tir="1" degats_max="20" degats_min="5" dist_fin_att="50" deviance_v="1.5" />
	</arme>

	<arme lvl="2" cat="pistolet">
		<nom>Deagle</nom>
		<animation>_onehanded</animation>
		<md5>dc5c543d28024e4d94d916c0f48635d0</md5>
		<proprietes temps_recharge="3" deviance_h="2" dist_deb_att="3" vitesse="5" zoom="0" decalage_h="0" cadence="2" decalage_v="1" tirs="7" balles_par_tir="1" degats_max="50" degats_min="5" dist_fin_att="50" deviance_v="2" />
	</arme>

	<arme lvl="3" cat="pistolet">
		<nom>P228</nom>
		<animation>_onehanded</animation>
		<md5>4ae25870e731bae7949cdf20a21c0286</md5>
		<proprietes temps_recharge="3" deviance_h="1" dist_deb_att="3" vitesse="5" zoom="0" decalage_h="0" cadence="5.5" decalage_v="1" tirs="13" balles_par_tir="1" degats_max="20" degats_min="5" dist_fin_att="50" deviance_v="1" />
		<droitier/>
	</arme>

	<arme lvl="4" cat="pistolet">
		<nom>Colt</nom>
		<animation>_onehanded</animation>
		<md5>37f8dea5ad596d10afb7a0f77620d4f1</md5>
		<proprietes temps_recharge="3" deviance_h="2" dist_deb_att="3" vitesse="5" zoom="0" decalage_h="0" cadence="1" decalage_v="1" tirs="6" balles_par_tir="1" degats_max="95" degats_min="5" dist_fin_att="50" deviance_v="2" />
	</arme>

	<arme lvl="1" cat="f_a_pompe">
		<nom>XM1014</nom>
		<animation>_m249</animation>
		<md5>3945a9b1a1dd3e3a30ff3bfc515425f8</md5>
		<proprietes temps_recharge="3" deviance_h="3" dist_deb_att="3" vitesse="5" zoom="0" decalage_h="0" cadence="1.5" decalage_v="1" tirs="3" balles_par_tir="3" degats_max="33" degats_min="5" dist_fin_att="50" deviance_v="3" />
	</arme>

	<arme lvl="2" cat="f_a_pompe">
		<nom>Silver-XM</nom>
		<animation>_carbine</animation>
		<md5>a4a8e43e18691b79bbc28be933b443a4</md5>
		<proprietes temps_recharge="3" deviance_h="3" dist_deb_att="3" vitesse="4.5" zoom="0" decalage_h="0" cadence="0.75" decalage_v="1" tirs="5" balles_par_tir="4" degats_max="25" degats_min="5" dist_fin_att="50" deviance_v="3" />
	</arme>

	<arme lvl="3" cat="f_a_pompe">
		<nom>Silver-M3</nom>
		<animation>_m249</animation>
		<md5>8f05a4a6437104ae1549d05ae83fff93</md5>
		<proprietes temps_recharge="3" deviance_h="4" dist_deb_att="3" vitesse="4.5" zoom="0" decalage_h="0" cadence="1" decalage_v="1" tirs="7" balles_par_tir="5" degats_max="20" degats_min="5" dist_fin_att="50" deviance_v="4" />
	</arme>

	<arme lvl="4" cat="f_a_pompe">
		<nom>SPAS</nom>
		<animation>_m249</animation>
		<md5>04e1c26d51d9527a19065a784038b5cd</md5>
		<proprietes temps_recharge="3" deviance_h="5" dist_deb_att="3" vitesse="4" zoom="0" decalage_h="0" cadence="2" decalage_v="1" tirs="10" balles_par_tir="6" degats_max="18" degats_min="5" dist_fin_att="50" deviance_v="5" />
	</arme>

	<arme lvl="1" cat="light_rifle">
		<nom>MAC10</nom>
		<animation>_carbine</animation>
		<md5>1d85c5a1fd87d6866d845a7105fca9ac</md5>
		<proprietes temps_recharge="3" deviance_h="0.75" dist_deb_att="3" vitesse="5" zoom="0" decalage_h="0" cadence="8" decalage_v="0.25" tirs="17" balles_par_tir="1" degats_max="20" degats_min="5" dist_fin_att="50" deviance_v="0.75" />
		<automatique/>
	</arme>

	<arme lvl="2" cat="light_rifle">
		<nom>MP5</nom>
		<animation>_mp5</animation>
		<md5>144af10b7ba9ea702d2a69b33739a145</md5>
		<proprietes temps_recharge="3" deviance_h="0.8" dist_deb_att="3" vitesse="4.5" zoom="0" decalage_h="0" cadence="7" decalage_v="0.32" tirs="23" balles_par_tir="1" degats_max="30" degats_min="5" dist_fin_att="50" deviance_v="0.8" />
		<automatique/>
		<droitier/>
	</arme>

	<arme lvl="3" cat="light_rifle">
		<nom>UMP45</nom>
		<animation>_carbine</animation>
		<md5>d0a1f199577188a112ffa26d5e10b78f</md5>
		<proprietes temps_recharge="3" deviance_h="1" dist_deb_att="3" vitesse="4.5" zoom="0" decalage_h="0" cadence="9" decalage_v="0.45" tirs="28" balles_par_tir="1" degats_max="25" degats_min="5" dist_fin_att="50" deviance_v="1" />
		<automatique/>
	</arme>

	<arme lvl="4" cat="light_rifle">
		<nom>AK-47</nom>
		<animation>_ak47</animation>
		<md5>ba9c555b52482f4132429092116465c7</md5>
		<proprietes temps_recharge="3" deviance_h="1.2" dist_deb_att="3" vitesse="4" zoom="0" decalage_h="0.1" cadence="10" decalage_v="0.5" tirs="30" balles_par_tir="1" degats_max="20" degats_min="5" dist_fin_att="50" deviance_v="1.2" />
		<automatique/>
		<droitier/>
	</arme>

	<arme lvl="1" cat="heavy_rifle">
		<nom>Famas</nom>
		<animation>_rifle</animation>
		<md5>32ad522eea65eeedd8b257f0963d3164</md5>
		<proprietes temps_recharge="3" deviance_h="1" dist_deb_att="3" vitesse="5" zoom="0" decalage_h="0" cadence="6" decalage_v="1" tirs="25" balles_par_tir="1" degats_max="35" degats_min="5" dist_fin_att="50" deviance_v="1" />
		<automatique/>
		<droitier/>
	</arme>

	<arme lvl="2" cat="heavy_rifle">
		<nom>M16-A4</nom>
		<animation>_rifle</animation>
		<md5>de225735e6e9ddb3e6fcec3ec8868edf</md5>
		<proprietes temps_recharge="3" deviance_h="1" dist_deb_att="3" vitesse="4.5" zoom="0" decalage_h="0" cadence="8" decalage_v="1" tirs="30" balles_par_tir="1" degats_max="30" degats_min="5" dist_fin_att="50" deviance_v="1" />
		<automatique/>
	</arme>

	<arme lvl="3" cat="heavy_rifle">
		<nom>P90</nom>
		<animation>_carbine</animation>
		<md5>300a861954b9e14ead162c7880f34586</md5>
		<proprietes temps_recharge="3" deviance_h="1.9" dist_deb_att="3" vitesse="4.2" zoom="0" decalage_h="0" cadence="10" decalage_v="2" tirs="40" balles_par_tir="1" degats_max="30" degats_min="5" dist_fin_att="50" deviance_v="2.8" />
		<automatique/>
	</arme>

	<arme lvl="4" cat="heavy_rifle">
		<nom>M249</nom>
		<animation>_m249</animation>
		<md5>69f8bd5acd5d5ab45f92b46633992022</md5>
		<proprietes temps_recharge="3" deviance_h="6" dist_deb_att="3" vitesse="3.7" zoom="0" decalage_h="-1" cadence="12" decalage_v="0" tirs="75" balles_par_tir="1" degats_max="35" degats_min="7" dist_fin_att="100" deviance_v="4" />
		<automatique/>
	</arme>

	<arme lvl="1" cat="sniper_rifle">
		<nom>G36-552</nom>
		<animation>_rifle</animation>
		<md5>0a2a6a6d6c7a7f8a43459c5951a2ae07</md5>
		<proprietes temps_recharge="3" deviance_h="1.0" dist_deb_att="3" vitesse="5" zoom="5" decalage_h="0" cadence="6.7" decalage_v="0.4" tirs="25" balles_par_tir="1" degats_max="20" degats_min="5" dist_fin_att="50" deviance_v="1.0" />
		<automatique/>
	</arme>

	<arme lvl="2" cat="sniper_rifle">
		<nom>SG-552</nom>
		<animation>_rifle</animation>
		<md5>5173547544486a4ad7837990899a6c24</md5>
		<proprietes temps_recharge="3" deviance_h="1.3" dist_deb_att="3" vitesse="4.5" zoom="5" decalage_h="0" cadence="7" decalage_v="0.5" tirs="25" balles_par_tir="1" degats_max="23" degats_min="5" dist_fin_att="50" deviance_v="1.3" />
		<automatique/>
		<droitier/>
	</arme>

	<arme lvl="3" cat="sniper_rifle">
		<nom>SDM-R</nom>
		<animation>_rifle</animation>
		<md5>bc6433ae6df5f5a4a866d83d19ef2318</md5>
		<proprietes temps_recharge="3" deviance_h="1.2" dist_deb_att="3" vitesse="4.5" zoom="6" decalage_h="0" cadence="8" decalage_v="0.5" tirs="27" balles_par_tir="1" degats_max="22" degats_min="5" dist_fin_att="50" deviance_v="1.2" />
		<automatique/>
	</arme>

	<arme lvl="4" cat="sniper_rifle">
		<nom>M4</nom>
		<animation>_rifle</animation>
		<md5>80308ecd78033f21eb70df14fa2ea684</md5>
		<proprietes temps_recharge="3" deviance_h="0.9" dist_deb_att="3" vitesse="4" zoom="7" decalage_h="0" cadence="8.1" decalage_v="0.4" tirs="30" balles_par_tir="1" degats_max="20" degats_min="5" dist_fin_att="50" deviance_v="0.9" />
		<automatique/>
	</arme>

	<arme lvl="1" cat="sniper">
		<nom>M-40A4</nom>
		<animation>_rifle</animation>
		<md5>02eb504ba5c2b8a2caddb46d1a658ef0</md5>
		<proprietes temps_recharge="3" deviance_h="1" dist_deb_att="10" vitesse="5" zoom="14" decalage_h="0" cadence="0.75" decalage_v="0.25" tirs="7" balles_par_tir="1" degats_max="96" degats_min="13" dist_fin_att="100" deviance_v="1" />
		<droitier/>
	</arme>

	<arme lvl="2" cat="sniper">
		<nom>AWP</nom>
		<animation>_rifle</animation>
		<md5>33b490529e7bc2c87de7c37b287710df</md5>
		<proprietes temps_recharge="3" deviance_h="1" dist_deb_att="10" vitesse="4.5" zoom="16" decalage_h="0" cadence="0.75" decalage_v="0.25" tirs="10" balles_par_tir="1" degats_max="97" degats_min="17" dist_fin_att="100" deviance_v="1" />
	</arme>

	<arme lvl="3" cat="sniper">
		<nom>FR-F2</nom>
		<animation>_rifle</animation>
		<md5>f58076c5c00ede408542d5f72a7e9c8f</md5>
		<proprietes temps_recharge="3" deviance_h="2" dist_deb_att="6" vitesse="4.5" zoom="18" decalage_h="0" cadence="1.5" decalage_v="1" tirs="5" balles_par_tir="1" degats_max="40" degats_min="10" dist_fin_att="100" deviance_v="2" />
		<automatique/>
	</arme>

	<arme lvl="4" cat="sniper">
		<nom>Silver-AWP</nom>
		<animation>_rifle</animation>
		<md5>51491db9ac2396aa4bcb541e516462a2</md5>
		<proprietes temps_recharge="3" deviance_h="0.5" dist_deb_att="10" vitesse="4" zoom="20" decalage_h="0" cadence="0.75" decalage_v="0.1" tirs="10" balles_par_tir="1" degats_max="100" degats_min="18" dist_fin_att="100" deviance_v="0.5" />
	</arme>

	<arme lvl="1" cat="explosif">
		<nom>fumigene</nom>
		<animation>_hegrenade</animation>
		<md5>ad52562e1181a3c3bc82fec251414337</md5>
		<proprietes temps_recharge="3" deviance_h="1" dist_deb_att="1" vitesse="5" zoom="0" decalage_h="0" cadence="1" decalage_v="0" tirs="5" balles_par_tir="0" degats_max="0" degats_min="0" dist_fin_att="50" deviance_v="1" />
		<droitier/>
	</arme>

	<arme lvl="2" cat="explosif">
		<nom>grenade</nom>
		<animation>_hegrenade</animation>
		<md5>777e14b7e4d267849ad1307add3c9a66</md5>
		<proprietes temps_recharge="3" deviance_h="1" dist_deb_att="2" vitesse="4.5" zoom="0" decalage_h="0" cadence="1" decalage_v="0" tirs="5" balles_par_tir="0" degats_max="99" degats_min="0" dist_fin_att="10" deviance_v="1" />
	</arme>

	<arme lvl="3" cat="explosif">
		<nom>c4</nom>
		<animation>_c4</animation>
		<md5>511617a2a5fe9f7ba661dc645127517b</md5>
		<proprietes temps_recharge="3" deviance_h="1" dist_deb_att="2" vitesse="4" zoom="0" decalage_h="0" cadence="1" decalage_v="0" tirs="5" balles_par_tir="0" degats_max="99" degats_min="0" dist_fin_att="10" deviance_v="1" />
	</arme>

	<arme lvl="4" cat="explosif">
		<nom>plasma</nom>
		<animation>_m249</animation>
		<md5>a2b07639a652a5252fa3da207a7eecad</md5>
		<proprietes temps_recharge="3" deviance_h="1" dist_deb_att="2" vitesse="3.5" zoom="0" decalage_h="0" cadence="1" decalage_v="0" tirs="3" balles_par_tir="0" degats_max="60" degats_min="0" dist_fin_att="10" deviance_v="1" />
		<droitier/>
	</arme>
</armes_bv>
)xml";

}  // namespace

// The returned view points into a constant array with static storage, so it stays valid for the
// whole run and the caller frees nothing. parseWeaponsXml hands it to parseWeaponsDocument, which
// counts the arme elements and ignores lvl and cat: moving, adding or removing one in the middle
// shifts the values of each weapon after it. A usable value here wins over the compiled-in row, so
// M4 ends with 30 tirs although weaponRows says 35. An attribute left out of a proprietes element
// does not fall back to the row: it reads as 55, or 5 for vitesse.
std::string_view weaponsDocumentText()
{
    // sizeof counts the NUL that ends the literal, so one is taken off; with it, the parser would
    // meet a zero character after the closing armes_bv tag, which XML does not allow. A literal
    // "abc" has a sizeof of 4 and gives a view of 3. This works only while weaponsDocument is
    // declared as an array: as a pointer, sizeof would give the pointer's size, and on a 64-bit
    // build the view would shrink to 7 characters. The length is a compile-time constant, so no
    // call has to scan the text.
    return std::string_view(weaponsDocument, sizeof weaponsDocument - 1);
}
