// The built-in words of the Japanese course and the reading of a list of
// one's own.
//
// Sections:
//   1. The built-in list, grade by grade
//   2. Which entries a run can use, and in which order
//   3. words-ja.txt
#include "lessons/japanese_words.h"

#include <algorithm>
#include <utility>

#include "kana/typing.h"
#include "platform/sjis.h"
#include "platform/win.h"

// ---------------------------------------------------------------------------
// 1. The built-in list. Each grade adds what the one before it lacks; the
// readings are what one types, so the particles は, へ and を keep their kana.
// ---------------------------------------------------------------------------

// clang-format off
const japanese_word builtin_japanese_words[] = {
    // Grade 1: Short words of plain kana, written in kana
    {1, SJ("いえ")}, {1, SJ("いぬ")}, {1, SJ("ねこ")}, {1, SJ("さかな")}, {1, SJ("はな")}, {1, SJ("やま")},
    {1, SJ("そら")}, {1, SJ("うみ")}, {1, SJ("あさ")}, {1, SJ("よる")}, {1, SJ("あめ")}, {1, SJ("ゆき")},
    {1, SJ("かさ")}, {1, SJ("くつ")}, {1, SJ("ふね")}, {1, SJ("くるま")}, {1, SJ("とり")}, {1, SJ("さくら")},
    {1, SJ("つくえ")}, {1, SJ("いす")}, {1, SJ("ほし")}, {1, SJ("つき")}, {1, SJ("はる")}, {1, SJ("なつ")},
    {1, SJ("あき")}, {1, SJ("ふゆ")}, {1, SJ("かお")}, {1, SJ("あし")}, {1, SJ("みみ")}, {1, SJ("くち")},
    {1, SJ("あたま")}, {1, SJ("こころ")}, {1, SJ("こえ")}, {1, SJ("いろ")}, {1, SJ("あか")}, {1, SJ("しろ")},
    {1, SJ("くろ")}, {1, SJ("あお")}, {1, SJ("もり")}, {1, SJ("かわ")}, {1, SJ("いけ")}, {1, SJ("いし")},
    {1, SJ("しま")}, {1, SJ("まち")}, {1, SJ("むら")}, {1, SJ("みち")}, {1, SJ("はし")}, {1, SJ("えき")},
    {1, SJ("みせ")}, {1, SJ("てら")}, {1, SJ("はこ")}, {1, SJ("さら")}, {1, SJ("こめ")}, {1, SJ("にく")},
    {1, SJ("しお")}, {1, SJ("さけ")}, {1, SJ("いも")}, {1, SJ("まめ")}, {1, SJ("かき")}, {1, SJ("もも")},
    {1, SJ("なし")}, {1, SJ("くり")}, {1, SJ("くさ")}, {1, SJ("たね")}, {1, SJ("うし")}, {1, SJ("うま")},
    {1, SJ("くま")}, {1, SJ("しか")}, {1, SJ("さる")}, {1, SJ("かめ")}, {1, SJ("むし")}, {1, SJ("たこ")},
    {1, SJ("いか")}, {1, SJ("かい")}, {1, SJ("ひる")}, {1, SJ("いま")}, {1, SJ("あした")}, {1, SJ("とけい")},
    {1, SJ("さいふ")}, {1, SJ("きもの")}, {1, SJ("いと")}, {1, SJ("かみ")}, {1, SJ("うた")}, {1, SJ("ゆめ")},
    {1, SJ("あい")}, {1, SJ("はなし")}, {1, SJ("ちから")}, {1, SJ("ひまわり")}, {1, SJ("むらさき")},
    {1, SJ("きた")}, {1, SJ("みなみ")}, {1, SJ("にし")}, {1, SJ("うえ")}, {1, SJ("した")}, {1, SJ("まえ")},
    {1, SJ("うしろ")}, {1, SJ("そと")}, {1, SJ("なか")}, {1, SJ("よこ")}, {1, SJ("あたたかい")},
    {1, SJ("すこし")}, {1, SJ("おおきい")}, {1, SJ("ちいさい")}, {1, SJ("たかい")}, {1, SJ("やすい")},
    {1, SJ("あつい")}, {1, SJ("さむい")}, {1, SJ("ふるい")}, {1, SJ("はやい")}, {1, SJ("つよい")},
    {1, SJ("よわい")}, {1, SJ("あまい")}, {1, SJ("からい")}, {1, SJ("あるく")}, {1, SJ("かく")},
    {1, SJ("きく")}, {1, SJ("はなす")}, {1, SJ("よむ")}, {1, SJ("やすむ")}, {1, SJ("わらう")},
    {1, SJ("うたう")}, {1, SJ("なく")}, {1, SJ("みる")}, {1, SJ("きる")}, {1, SJ("ねる")}, {1, SJ("おきる")},
    {1, SJ("のむ")}, {1, SJ("あう")}, {1, SJ("かう")}, {1, SJ("まつ")}, {1, SJ("もつ")}, {1, SJ("おもう")},
    {1, SJ("しる")}, {1, SJ("つくる")}, {1, SJ("つかう")}, {1, SJ("はしる")}, {1, SJ("すわる")},
    {1, SJ("トマト")}, {1, SJ("メモ")}, {1, SJ("ホテル")}, {1, SJ("テニス")}, {1, SJ("カメラ")},
    {1, SJ("タオル")}, {1, SJ("ネクタイ")}, {1, SJ("トイレ")}, {1, SJ("ミルク")}, {1, SJ("ハム")},
    {1, SJ("アイス")}, {1, SJ("ナイフ")}, {1, SJ("まいあさ")}, {1, SJ("りか")}, {1, SJ("こたえ")},
    {1, SJ("すなはま")}, {1, SJ("ゆうやけ")}, {1, SJ("おいわい")}, {1, SJ("きせつ")},

    // Grade 2: Voiced and semi-voiced kana (が, ぱ)
    {2, SJ("食べる"), SJ("たべる")}, {2, SJ("風"), SJ("かぜ")}, {2, SJ("水"), SJ("みず")},
    {2, SJ("窓"), SJ("まど")}, {2, SJ("鍋"), SJ("なべ")}, {2, SJ("卵"), SJ("たまご")},
    {2, SJ("羊"), SJ("ひつじ")}, {2, SJ("手紙"), SJ("てがみ")}, {2, SJ("帽子"), SJ("ぼうし")},
    {2, SJ("眼鏡"), SJ("めがね")}, {2, SJ("旅"), SJ("たび")}, {2, SJ("言葉"), SJ("ことば")},
    {2, SJ("朝顔"), SJ("あさがお")}, {2, SJ("東"), SJ("ひがし")}, {2, SJ("右"), SJ("みぎ")},
    {2, SJ("左"), SJ("ひだり")}, {2, SJ("体"), SJ("からだ")}, {2, SJ("首"), SJ("くび")},
    {2, SJ("指"), SJ("ゆび")}, {2, SJ("鏡"), SJ("かがみ")}, {2, SJ("豚"), SJ("ぶた")},
    {2, SJ("海老"), SJ("えび")}, {2, SJ("家族"), SJ("かぞく")}, {2, SJ("友達"), SJ("ともだち")},
    {2, SJ("子供"), SJ("こども")}, {2, SJ("映画"), SJ("えいが")}, {2, SJ("地図"), SJ("ちず")},
    {2, SJ("大学"), SJ("だいがく")}, {2, SJ("果物"), SJ("くだもの")}, {2, SJ("葡萄"), SJ("ぶどう")},
    {2, SJ("苺"), SJ("いちご")}, {2, SJ("紅葉"), SJ("もみじ")}, {2, SJ("虹"), SJ("にじ")},
    {2, SJ("影"), SJ("かげ")}, {2, SJ("夕方"), SJ("ゆうがた")}, {2, SJ("火曜日"), SJ("かようび")},
    {2, SJ("水曜日"), SJ("すいようび")}, {2, SJ("土曜日"), SJ("どようび")},
    {2, SJ("日曜日"), SJ("にちようび")}, {2, SJ("月曜日"), SJ("げつようび")},
    {2, SJ("木曜日"), SJ("もくようび")}, {2, SJ("家具"), SJ("かぐ")}, {2, SJ("鍵"), SJ("かぎ")},
    {2, SJ("静か"), SJ("しずか")}, {2, SJ("賑やか"), SJ("にぎやか")}, {2, SJ("午後"), SJ("ごご")},
    {2, SJ("数字"), SJ("すうじ")}, {2, SJ("外国"), SJ("がいこく")}, {2, SJ("文字"), SJ("もじ")},
    {2, SJ("動物"), SJ("どうぶつ")}, {2, SJ("葉書"), SJ("はがき")}, {2, SJ("小包"), SJ("こづつみ")},
    {2, SJ("台所"), SJ("だいどころ")}, {2, SJ("冷蔵庫"), SJ("れいぞうこ")}, {2, SJ("掃除"), SJ("そうじ")},
    {2, SJ("味"), SJ("あじ")}, {2, SJ("玉ねぎ"), SJ("たまねぎ")}, {2, SJ("胡麻"), SJ("ごま")},
    {2, SJ("蕎麦"), SJ("そば")}, {2, SJ("鰻"), SJ("うなぎ")}, {2, SJ("鯨"), SJ("くじら")},
    {2, SJ("蛇"), SJ("へび")}, {2, SJ("燕"), SJ("つばめ")}, {2, SJ("雀"), SJ("すずめ")},
    {2, SJ("象"), SJ("ぞう")}, {2, SJ("兎"), SJ("うさぎ")}, {2, SJ("鼠"), SJ("ねずみ")},
    {2, SJ("湖"), SJ("みずうみ")}, {2, SJ("泉"), SJ("いずみ")}, {2, SJ("浜辺"), SJ("はまべ")},
    {2, SJ("火事"), SJ("かじ")}, {2, SJ("雨傘"), SJ("あまがさ")}, {2, SJ("長靴"), SJ("ながぐつ")},
    {2, SJ("手袋"), SJ("てぶくろ")}, {2, SJ("上着"), SJ("うわぎ")}, {2, SJ("背広"), SJ("せびろ")},
    {2, SJ("窓口"), SJ("まどぐち")}, {2, SJ("会議"), SJ("かいぎ")}, {2, SJ("仕事"), SJ("しごと")},
    {2, SJ("踊り"), SJ("おどり")}, {2, SJ("花火"), SJ("はなび")}, {2, SJ("お土産"), SJ("おみやげ")},
    {2, SJ("壁"), SJ("かべ")}, {2, SJ("扉"), SJ("とびら")}, {2, SJ("鍵穴"), SJ("かぎあな")},
    {2, SJ("鉄道"), SJ("てつどう")}, {2, SJ("渋谷"), SJ("しぶや")}, {2, SJ("池袋"), SJ("いけぶくろ")},
    {2, SJ("掃除機"), SJ("そうじき")},
    {2, SJ("言葉遣い"), SJ("ことばづかい")}, {2, SJ("ガラス")}, {2, SJ("ゴミ"), SJ("ごみ")},
    {2, SJ("ピアノ")}, {2, SJ("ドア")}, {2, SJ("バス")}, {2, SJ("ゴルフ")}, {2, SJ("ラジオ")},
    {2, SJ("テレビ")}, {2, SJ("ビデオ")}, {2, SJ("ガム")}, {2, SJ("パズル")}, {2, SJ("ドラマ")},
    {2, SJ("ベルト")}, {2, SJ("英語"), SJ("えいご")}, {2, SJ("国語"), SJ("こくご")},
    {2, SJ("雪だるま"), SJ("ゆきだるま")}, {2, SJ("サラダ")},

    // Grade 3: ん, っ and the long vowel ー
    {3, SJ("本"), SJ("ほん")}, {3, SJ("日本"), SJ("にほん")}, {3, SJ("電話"), SJ("でんわ")},
    {3, SJ("新聞"), SJ("しんぶん")}, {3, SJ("鉛筆"), SJ("えんぴつ")}, {3, SJ("黒板"), SJ("こくばん")},
    {3, SJ("漢字"), SJ("かんじ")}, {3, SJ("全部"), SJ("ぜんぶ")}, {3, SJ("午前"), SJ("ごぜん")},
    {3, SJ("自分"), SJ("じぶん")}, {3, SJ("言語"), SJ("げんご")}, {3, SJ("階段"), SJ("かいだん")},
    {3, SJ("洗濯"), SJ("せんたく")}, {3, SJ("大根"), SJ("だいこん")}, {3, SJ("人参"), SJ("にんじん")},
    {3, SJ("天ぷら"), SJ("てんぷら")}, {3, SJ("団子"), SJ("だんご")}, {3, SJ("うどん")}, {3, SJ("とんぼ")},
    {3, SJ("電気"), SJ("でんき")}, {3, SJ("地震"), SJ("じしん")}, {3, SJ("天気"), SJ("てんき")},
    {3, SJ("雑誌"), SJ("ざっし")}, {3, SJ("昼ご飯"), SJ("ひるごはん")}, {3, SJ("晩ご飯"), SJ("ばんごはん")},
    {3, SJ("番号"), SJ("ばんごう")}, {3, SJ("布団"), SJ("ふとん")}, {3, SJ("座布団"), SJ("ざぶとん")},
    {3, SJ("煙突"), SJ("えんとつ")}, {3, SJ("切手"), SJ("きって")}, {3, SJ("切符"), SJ("きっぷ")},
    {3, SJ("学校"), SJ("がっこう")}, {3, SJ("結婚"), SJ("けっこん")}, {3, SJ("日記"), SJ("にっき")},
    {3, SJ("石鹸"), SJ("せっけん")}, {3, SJ("三日"), SJ("みっか")}, {3, SJ("四日"), SJ("よっか")},
    {3, SJ("喫茶店"), SJ("きっさてん")}, {3, SJ("湿気"), SJ("しっけ")}, {3, SJ("失敗"), SJ("しっぱい")},
    {3, SJ("発見"), SJ("はっけん")}, {3, SJ("決定"), SJ("けってい")}, {3, SJ("新幹線"), SJ("しんかんせん")},
    {3, SJ("温泉"), SJ("おんせん")}, {3, SJ("銀行"), SJ("ぎんこう")}, {3, SJ("郵便"), SJ("ゆうびん")},
    {3, SJ("公園"), SJ("こうえん")}, {3, SJ("会員"), SJ("かいいん")}, {3, SJ("本当"), SJ("ほんとう")},
    {3, SJ("反対"), SJ("はんたい")}, {3, SJ("簡単"), SJ("かんたん")}, {3, SJ("面倒"), SJ("めんどう")},
    {3, SJ("遠足"), SJ("えんそく")}, {3, SJ("運動"), SJ("うんどう")}, {3, SJ("案内"), SJ("あんない")},
    {3, SJ("原因"), SJ("げんいん")}, {3, SJ("恋愛"), SJ("れんあい")}, {3, SJ("金曜日"), SJ("きんようび")},
    {3, SJ("漫画"), SJ("まんが")}, {3, SJ("音楽"), SJ("おんがく")}, {3, SJ("先生"), SJ("せんせい")},
    {3, SJ("専門"), SJ("せんもん")}, {3, SJ("返事"), SJ("へんじ")}, {3, SJ("店員"), SJ("てんいん")},
    {3, SJ("看板"), SJ("かんばん")}, {3, SJ("りんご")}, {3, SJ("みかん")}, {3, SJ("信号"), SJ("しんごう")},
    {3, SJ("銀河"), SJ("ぎんが")}, {3, SJ("千円"), SJ("せんえん")}, {3, SJ("一万円"), SJ("いちまんえん")},
    {3, SJ("三本"), SJ("さんぼん")}, {3, SJ("北海道"), SJ("ほっかいどう")}, {3, SJ("気分"), SJ("きぶん")},
    {3, SJ("散歩"), SJ("さんぽ")}, {3, SJ("絵本"), SJ("えほん")}, {3, SJ("元気"), SJ("げんき")},
    {3, SJ("時間"), SJ("じかん")}, {3, SJ("今晩"), SJ("こんばん")}, {3, SJ("安心"), SJ("あんしん")},
    {3, SJ("心配"), SJ("しんぱい")}, {3, SJ("日本語"), SJ("にほんご")}, 
    {3, SJ("算数"), SJ("さんすう")}, {3, SJ("問題"), SJ("もんだい")}, {3, SJ("質問"), SJ("しつもん")},
    {3, SJ("引っ越し"), SJ("ひっこし")}, {3, SJ("真っ白"), SJ("まっしろ")}, {3, SJ("真ん中"), SJ("まんなか")},
    {3, SJ("パン")}, {3, SJ("ペン")}, {3, SJ("コーヒー")},
    {3, SJ("ケーキ")}, {3, SJ("ノート")}, {3, SJ("スーパー")}, {3, SJ("カレー")}, {3, SJ("ラーメン")},
    {3, SJ("ビール")}, {3, SJ("バター")}, {3, SJ("チーズ")}, {3, SJ("テーブル")}, {3, SJ("カーテン")},
    {3, SJ("エレベーター")}, {3, SJ("スプーン")}, {3, SJ("ボールペン")}, {3, SJ("ハンカチ")},
    {3, SJ("サンダル")}, {3, SJ("セーター")}, {3, SJ("スカート")}, {3, SJ("ネックレス")}, {3, SJ("ベッド")},
    {3, SJ("ポケット")}, {3, SJ("ロケット")}, {3, SJ("チケット")}, {3, SJ("サッカー")}, {3, SJ("マラソン")},
    {3, SJ("ピンク")}, {3, SJ("オレンジ")}, {3, SJ("グリーン")}, {3, SJ("キッチン")},
    {3, SJ("インターネット")}, {3, SJ("メール")}, {3, SJ("パソコン")}, {3, SJ("ホームページ")},
    {3, SJ("デザイン")}, {3, SJ("アンケート")}, {3, SJ("イベント")}, {3, SJ("コンサート")},
    {3, SJ("レストラン")}, {3, SJ("ハンバーガー")}, {3, SJ("アイスクリーム")},
    {3, SJ("ドーナツ")}, {3, SJ("タクシー")}, {3, SJ("ゲーム")},

    // Grade 4: Small kana (きゃ, しゅ, ティ, ファ)
    {4, SJ("今日"), SJ("きょう")}, {4, SJ("写真"), SJ("しゃしん")}, {4, SJ("旅行"), SJ("りょこう")},
    {4, SJ("注意"), SJ("ちゅうい")}, {4, SJ("病院"), SJ("びょういん")}, {4, SJ("自転車"), SJ("じてんしゃ")},
    {4, SJ("電車"), SJ("でんしゃ")}, {4, SJ("神社"), SJ("じんじゃ")}, {4, SJ("一緒"), SJ("いっしょ")},
    {4, SJ("出発"), SJ("しゅっぱつ")}, {4, SJ("宿題"), SJ("しゅくだい")}, {4, SJ("植物"), SJ("しょくぶつ")},
    {4, SJ("料理"), SJ("りょうり")}, {4, SJ("醤油"), SJ("しょうゆ")}, {4, SJ("胡椒"), SJ("こしょう")},
    {4, SJ("餃子"), SJ("ぎょうざ")}, {4, SJ("牛乳"), SJ("ぎゅうにゅう")}, {4, SJ("住所"), SJ("じゅうしょ")},
    {4, SJ("名字"), SJ("みょうじ")}, {4, SJ("誕生日"), SJ("たんじょうび")}, {4, SJ("障子"), SJ("しょうじ")},
    {4, SJ("天井"), SJ("てんじょう")}, {4, SJ("辞書"), SJ("じしょ")}, {4, SJ("病気"), SJ("びょうき")},
    {4, SJ("図書館"), SJ("としょかん")}, {4, SJ("お茶"), SJ("おちゃ")}, {4, SJ("野球"), SJ("やきゅう")},
    {4, SJ("練習"), SJ("れんしゅう")}, {4, SJ("勉強"), SJ("べんきょう")}, {4, SJ("教室"), SJ("きょうしつ")},
    {4, SJ("授業"), SJ("じゅぎょう")}, {4, SJ("会社"), SJ("かいしゃ")}, {4, SJ("社長"), SJ("しゃちょう")},
    {4, SJ("先週"), SJ("せんしゅう")}, {4, SJ("来週"), SJ("らいしゅう")}, {4, SJ("今週"), SJ("こんしゅう")},
    {4, SJ("毎週"), SJ("まいしゅう")}, {4, SJ("去年"), SJ("きょねん")}, {4, SJ("東京"), SJ("とうきょう")},
    {4, SJ("京都"), SJ("きょうと")}, {4, SJ("九州"), SJ("きゅうしゅう")}, {4, SJ("中央"), SJ("ちゅうおう")},
    {4, SJ("情報"), SJ("じょうほう")}, {4, SJ("地球"), SJ("ちきゅう")}, {4, SJ("宇宙"), SJ("うちゅう")},
    {4, SJ("一週間"), SJ("いっしゅうかん")}, {4, SJ("十分"), SJ("じゅうぶん")}, {4, SJ("百"), SJ("ひゃく")},
    {4, SJ("三百"), SJ("さんびゃく")}, {4, SJ("八百"), SJ("はっぴゃく")}, {4, SJ("六百"), SJ("ろっぴゃく")},
    {4, SJ("茶碗"), SJ("ちゃわん")}, {4, SJ("急行"), SJ("きゅうこう")}, {4, SJ("特急"), SJ("とっきゅう")},
    {4, SJ("乗車券"), SJ("じょうしゃけん")}, {4, SJ("駐車場"), SJ("ちゅうしゃじょう")},
    {4, SJ("渋滞"), SJ("じゅうたい")}, {4, SJ("入学"), SJ("にゅうがく")}, {4, SJ("卒業"), SJ("そつぎょう")},
    {4, SJ("就職"), SJ("しゅうしょく")}, {4, SJ("趣味"), SJ("しゅみ")}, {4, SJ("準備"), SJ("じゅんび")},
    {4, SJ("招待"), SJ("しょうたい")}, {4, SJ("紹介"), SJ("しょうかい")}, {4, SJ("蝶"), SJ("ちょう")},
    {4, SJ("新宿"), SJ("しんじゅく")}, {4, SJ("中学校"), SJ("ちゅうがっこう")},
    {4, SJ("小学校"), SJ("しょうがっこう")},
    {4, SJ("朝食"), SJ("ちょうしょく")}, {4, SJ("昼食"), SJ("ちゅうしょく")},
    {4, SJ("夕食"), SJ("ゆうしょく")}, {4, SJ("食堂"), SJ("しょくどう")}, {4, SJ("写真家"), SJ("しゃしんか")},
    {4, SJ("正月"), SJ("しょうがつ")}, {4, SJ("お客様"), SJ("おきゃくさま")},
    {4, SJ("表情"), SJ("ひょうじょう")}, {4, SJ("成長"), SJ("せいちょう")}, {4, SJ("キャベツ")},
    {4, SJ("ジュース")}, {4, SJ("シャツ")}, {4, SJ("ジャケット")}, {4, SJ("チョコレート")},
    {4, SJ("ニュース")}, {4, SJ("メニュー")}, {4, SJ("コンピューター")}, {4, SJ("パーティー")},
    {4, SJ("ファイル")}, {4, SJ("フォーク")}, {4, SJ("ソファー")}, {4, SJ("ウェブサイト")},
    {4, SJ("ティッシュ")}, {4, SJ("シャワー")}, {4, SJ("チャンス")}, {4, SJ("ジャム")}, {4, SJ("キャンプ")},
    {4, SJ("ヴァイオリン")}, {4, SJ("ウォーキング")}, {4, SJ("フィルム")}, {4, SJ("チェック")},
    {4, SJ("ショッピング")}, {4, SJ("ボランティア")}, {4, SJ("インタビュー")}, {4, SJ("カフェ")},
    {4, SJ("ファッション")}, {4, SJ("チャーハン")}, {4, SJ("シャンプー")}, {4, SJ("ジョギング")},
    {4, SJ("キャンディー")}, {4, SJ("ディナー")}, {4, SJ("スケジュール")}, {4, SJ("ティーカップ")},
    {4, SJ("フェリー")}, {4, SJ("ヴィーナス")},

    // Grade 5: Short phrases
    {5, SJ("おはようございます")}, {5, SJ("こんにちは")}, {5, SJ("こんばんは")},
    {5, SJ("ありがとうございます")}, {5, SJ("すみません")}, {5, SJ("いただきます")},
    {5, SJ("ごちそうさまでした")}, {5, SJ("いってきます")}, {5, SJ("いってらっしゃい")}, {5, SJ("ただいま")},
    {5, SJ("おかえりなさい")}, {5, SJ("おやすみなさい")}, {5, SJ("はじめまして")},
    {5, SJ("よろしくおねがいします")}, {5, SJ("お元気ですか"), SJ("おげんきですか")},
    {5, SJ("元気です"), SJ("げんきです")}, {5, SJ("また明日"), SJ("またあした")}, {5, SJ("さようなら")},
    {5, SJ("どういたしまして")}, {5, SJ("お疲れさまでした"), SJ("おつかれさまでした")},
    {5, SJ("お願いします"), SJ("おねがいします")},
    {5, SJ("少々お待ちください"), SJ("しょうしょうおまちください")},
    {5, SJ("失礼します"), SJ("しつれいします")}, {5, SJ("申し訳ありません"), SJ("もうしわけありません")},
    {5, SJ("駅はどこですか"), SJ("えきはどこですか")}, {5, SJ("これはいくらですか")},
    {5, SJ("今何時ですか"), SJ("いまなんじですか")},
    {5, SJ("今日はいい天気ですね"), SJ("きょうはいいてんきですね")},
    {5, SJ("雨が降っています"), SJ("あめがふっています")},
    {5, SJ("お腹がすきました"), SJ("おなかがすきました")},
    {5, SJ("ちょっと待ってください"), SJ("ちょっとまってください")},
    {5, SJ("もう一度お願いします"), SJ("もういちどおねがいします")},
    {5, SJ("日本語を勉強しています"), SJ("にほんごをべんきょうしています")},
    {5, SJ("趣味は読書です"), SJ("しゅみはどくしょです")},
    {5, SJ("電車が遅れています"), SJ("でんしゃがおくれています")},
    {5, SJ("水をください"), SJ("みずをください")},
    {5, SJ("お会計をお願いします"), SJ("おかいけいをおねがいします")},
    {5, SJ("写真を撮ってもいいですか"), SJ("しゃしんをとってもいいですか")}, {5, SJ("トイレはどこですか")},
    {5, SJ("週末は何をしますか"), SJ("しゅうまつはなにをしますか")},
    {5, SJ("明日は休みです"), SJ("あしたはやすみです")},
    {5, SJ("一緒に行きましょう"), SJ("いっしょにいきましょう")},
    {5, SJ("気をつけてください"), SJ("きをつけてください")}, {5, SJ("おめでとうございます")},
    {5, SJ("お大事に"), SJ("おだいじに")}, {5, SJ("よくできました")}, {5, SJ("がんばってください")},
    {5, SJ("楽しかったです"), SJ("たのしかったです")},
    {5, SJ("とても美味しいです"), SJ("とてもおいしいです")},
    {5, SJ("道に迷いました"), SJ("みちにまよいました")}, {5, SJ("少し疲れました"), SJ("すこしつかれました")},
    {5, SJ("窓を開けてもいいですか"), SJ("まどをあけてもいいですか")},
    {5, SJ("お先に失礼します"), SJ("おさきにしつれいします")},
    {5, SJ("またお会いしましょう"), SJ("またおあいしましょう")},
    {5, SJ("よい週末を"), SJ("よいしゅうまつを")}, {5, SJ("何か飲みますか"), SJ("なにかのみますか")},
    {5, SJ("コーヒーをください")}, {5, SJ("切符を一枚ください"), SJ("きっぷをいちまいください")},
    {5, SJ("もう少しゆっくり話してください"), SJ("もうすこしゆっくりはなしてください")},
    {5, SJ("これをください")}, {5, SJ("それは本当ですか"), SJ("それはほんとうですか")},
    {5, SJ("今日は何曜日ですか"), SJ("きょうはなんようびですか")},
    {5, SJ("朝ご飯を食べました"), SJ("あさごはんをたべました")},
    {5, SJ("図書館で本を借ります"), SJ("としょかんでほんをかります")},
    {5, SJ("夏休みに旅行します"), SJ("なつやすみにりょこうします")},
    {5, SJ("猫が好きです"), SJ("ねこがすきです")}, {5, SJ("犬を飼っています"), SJ("いぬをかっています")},
    {5, SJ("毎朝走っています"), SJ("まいあさはしっています")},
    {5, SJ("駅まで歩きます"), SJ("えきまであるきます")}, {5, SJ("電話をかけます"), SJ("でんわをかけます")},
    {5, SJ("手紙を書きました"), SJ("てがみをかきました")}, {5, SJ("日本へようこそ"), SJ("にほんへようこそ")},
    {5, SJ("お誕生日おめでとう"), SJ("おたんじょうびおめでとう")}, {5, SJ("すごいですね")},
    {5, SJ("大丈夫です"), SJ("だいじょうぶです")}, {5, SJ("わかりました")},
    {5, SJ("知りませんでした"), SJ("しりませんでした")}, {5, SJ("どうぞよろしく")},
    {5, SJ("ゆっくり休んでください"), SJ("ゆっくりやすんでください")}, {5, SJ("いつもありがとう")},
    {5, SJ("お元気で"), SJ("おげんきで")}, {5, SJ("良い一日を"), SJ("よいいちにちを")},
    {5, SJ("いらっしゃいませ")}, {5, SJ("少し寒いですね"), SJ("すこしさむいですね")},
    {5, SJ("桜が咲きました"), SJ("さくらがさきました")},
    {5, SJ("雪が降りそうです"), SJ("ゆきがふりそうです")},
    {5, SJ("宿題が終わりました"), SJ("しゅくだいがおわりました")},
    {5, SJ("もしもし、田中です"), SJ("もしもし、たなかです")}, {5, SJ("はい、そうです。")},
    {5, SJ("いいえ、ちがいます。")}, {5, SJ("お昼にしましょう"), SJ("おひるにしましょう")},
    {5, SJ("先に行ってください"), SJ("さきにいってください")},
};
// clang-format on

const int builtin_japanese_word_count = sizeof builtin_japanese_words / sizeof builtin_japanese_words[0];

// An entry that leaves out its third value has a null reading and is typed just as it is written:
// {2, "ガラス"} reads as its own text, while {2, "風", "かぜ"} reads as かぜ. The pointer returned is one
// the word already holds, so nothing is copied and there is nothing to free.
const char* reading_of(const japanese_word& word) {
  return word.reading != nullptr ? word.reading : word.text;
}

// ---------------------------------------------------------------------------
// 2. Which entries a run can use, and in which order
// ---------------------------------------------------------------------------

bool is_usable(input_mode mode, const char* text, const char* reading) {
  // The limit counts the elements sjis_chars returns, not the bytes of the string, since a kana or
  // kanji in full-width Shift-JIS takes two bytes. A word of exactly MAX_WORD_CHARS still passes.
  if (static_cast<int>(sjis_chars(text).size()) > MAX_WORD_CHARS) return false;
  // The reading needs a check of its own because it is often longer than the text: 東京 is two
  // characters, but とうきょう is five.
  if (static_cast<int>(sjis_chars(reading).size()) > MAX_WORD_CHARS) return false;
  // Typability is asked of the reading alone. The text may hold kanji, which is no obstacle as
  // long as its reading can be typed in this mode.
  return is_typable(mode, reading);
}

namespace {

// 0 to n - 1 from the program's generator, whose numbers run to 32767.
std::size_t random_below(std::size_t n) {
  // The product comes before the division, as dividing first would give 0 for any number up to
  // 32767. With n = 3, numbers up to 10922 give 0, those from 10923 to 21845 give 1 and the rest
  // give 2; even 32767 gives 98301 / 32768 = 2, so the result stays below n. Keep n at 32768 or
  // less, or some indices can't come up. For n = 0 the result is 0, which is no valid index.
  return n * static_cast<std::size_t>(platform_rand()) / 32768;
}

}  // namespace

// Returns an index into entries, dealt from a shuffled bag so that an entry comes up again only
// after the whole bag has been used. With three entries and order_ {2, 0, 1} the calls give 2, 0,
// 1, and the fourth call shuffles anew. The caller may pass the list on every call; the bag
// carries on for as long as the list stays the same.
std::size_t entry_bag::draw(const std::vector<const char*>& entries) {
  // The elements are const char*, so this compares addresses and not the characters behind them.
  // Equal words stored at other addresses count as a new list and start a new bag, and so does the
  // same list in another order.
  if (entries != entries_) {
    entries_ = entries;
    // An empty order_ with next_ at 0 makes the test below call refill, so the new list gets its
    // own bag. Old indices left here could point past the end of a shorter list.
    order_.clear();
    next_ = 0;
    // last_ is an index into the previous list and says nothing about this one, so refill must not
    // hold it against the first entry of the new bag.
    drawn_ = false;
  }
  // The 0 returned here is not an index one can use, as there is no element 0. The check must come
  // before the bag is read: a refill with no entries leaves order_ empty, and order_[next_++]
  // would then read past its end.
  if (entries_.empty()) return 0;
  // True both when the bag is used up and when it has just been cleared for a new list. After
  // refill, next_ is 0 and order_ holds at least one index.
  if (next_ >= order_.size()) refill();
  // last_ outlives the bag it came from: refill reads it to keep the same entry from coming twice
  // in a row where one bag ends and the next begins.
  last_ = order_[next_++];
  drawn_ = true;
  return last_;
}

// A new bag in a random order, whose first is not the last one drawn.
void entry_bag::refill() {
  // The size comes from entries_, so draw has to store the new list before it calls this.
  const std::size_t n = entries_.size();
  order_.resize(n);
  // Starting from 0, 1, ..., n - 1 puts every index in the bag exactly once. The steps below do
  // nothing but swap, so that stays true whatever the generator gives.
  for (std::size_t i = 0; i < n; ++i) order_[i] = i;
  // A Fisher-Yates shuffle from the back: position i - 1 gets one of the indices still in
  // positions 0 to i - 1, itself included, and is not touched again. With n = 3 this makes two
  // swaps, the first choosing among three positions and the second among two.
  for (std::size_t i = n; i > 1; --i) std::swap(order_[i - 1], order_[random_below(i)]);
  // If the new bag would open with the entry just drawn, it trades places with one of the
  // positions 1 to n - 1. With last_ = 2 and order_ {2, 0, 1}, a random_below(2) of 1 picks
  // position 2 and gives {1, 0, 2}. The test n > 1 is needed because a lone entry has no position
  // to trade with, so it simply repeats.
  if (n > 1 && drawn_ && order_[0] == last_) std::swap(order_[0], order_[1 + random_below(n - 1)]);
  // draw reads order_[next_] right after this call, and next_ still stands at the end of the old
  // bag.
  next_ = 0;
}

// ---------------------------------------------------------------------------
// 3. words-ja.txt
// ---------------------------------------------------------------------------

namespace {

// The result is a view into the same bytes, not a copy, so it is valid only while the caller's
// buffer lives. Text of nothing but spaces and tabs comes back empty, which parse_word_list uses
// to spot blank lines.
std::string_view trimmed(std::string_view text) {
  // Counting the tab as a blank lets a list line up its columns with several tabs: entry_of splits
  // at the first one, and the others are trimmed off the front of the reading.
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // The ideographic space, E3 80 80 in UTF-8, is a blank too.
  constexpr std::string_view wide = "\xE3\x80\x80";
  while (text.substr(0, wide.size()) == wide) text.remove_prefix(wide.size());
  // The size test has to come first. For a text shorter than three bytes the unsigned subtraction
  // would wrap round to a huge position, and substr would throw. The loop at the front needs no
  // such test, since substr(0, 3) of a short text just returns what there is.
  while (text.size() >= wide.size() && text.substr(text.size() - wide.size()) == wide)
    text.remove_suffix(wide.size());
  return text;
}

// Splits one line at its first tab into the written form and the reading. "猫<tab>ねこ" gives both,
// and "ねこ" without a tab serves as both. The content must come with its line end and comment
// already cut off, as nothing here removes them.
listed_word entry_of(int line, std::string_view content) {
  std::size_t tab = content.find('\t');
  std::string_view text = trimmed(content.substr(0, tab));
  // Without a tab, tab is npos and the substr above has already taken the whole line. npos must
  // not reach tab + 1, which would wrap to 0.
  std::string_view reading = tab == std::string_view::npos ? text : trimmed(content.substr(tab + 1));
  // A reading with nothing written before it is written as it reads, as a
  // line of kana alone is.
  if (text.empty()) text = reading;
  // The entry starts out with both strings empty, and the conversions below fill them in. The line
  // number goes along so that an entry can be traced back to its place in the file.
  listed_word word{line, true, "", ""};
  // If the text can't be converted, && skips the reading, which then stays empty. The entry is
  // returned all the same with converted false, so users of the list must look at that flag before
  // they use the strings.
  word.converted = kana_text_to_sjis(text, word.text) && kana_text_to_sjis(reading, word.reading);
  return word;
}

}  // namespace

// Turns the bytes of a list into entries in file order. Duplicates stay, and so do lines that
// failed to convert. Neither the length nor the typing mode is checked here; that is the work of
// is_usable.
std::vector<listed_word> parse_word_list(std::string_view bytes) {
  std::vector<listed_word> words;
  // This must come before the first line is cut off. A byte order mark left in place would stick
  // to the first word, or make a first line that holds just a comment look like an entry.
  bytes = zv_sjis::without_utf8_bom(bytes);
  int line = 0;
  while (!bytes.empty()) {
    ++line;
    std::size_t end = bytes.find_first_of("\r\n");
    std::string_view content = bytes.substr(0, end);
    if (end == std::string_view::npos) {
      // The last line has no line end. Its content is already held in a view of its own, so
      // emptying bytes just ends the loop.
      bytes = {};
    } else {
      bool crlf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
      bytes.remove_prefix(end + (crlf ? 2 : 1));
    }
    // A '#' starts a comment anywhere in a line, so no word can contain one. Searching by byte is
    // sound in UTF-8, where the bytes of a kana or kanji are all 0x80 or above. With no '#', find
    // gives npos and the whole line stays.
    content = content.substr(0, content.find('#'));
    if (trimmed(content).empty()) continue;
    // The content goes in untrimmed on purpose, because a tab at its start has a meaning: it marks
    // an empty written form. entry_of trims the two parts itself.
    words.push_back(entry_of(line, content));
  }
  return words;
}

namespace {

// The lines a text holds, each ended by LF, CR LF or CR (the last one
// maybe by nothing).
int lines_in(std::string_view text) {
  // The count has to agree with the line numbers of parse_word_list, as read_own_word_list reports
  // a number based on it. A CR followed by LF is passed over and its LF counted, so "a\r\nb\n"
  // gives 2. Text after the last line end adds nothing.
  int lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
  }
  return lines;
}

}  // namespace

// Returns false only if the file can't be opened, and words then keeps what it had. Otherwise
// words is replaced, possibly by an empty list. first_unread_line may be null; if not, it gets 0
// when no line was cut off by the limit, or else the number of the first line left out.
bool read_own_word_list(std::vector<listed_word>& words, int* first_unread_line) {
  // Set before the file is opened, so the caller finds 0 here even when the function returns
  // false.
  if (first_unread_line != nullptr) *first_unread_line = 0;
  HFILE file = _lopen(OWN_WORD_LIST, OF_READ);
  if (file == HFILE_ERROR) return false;
  // One byte past the limit tells whether the file goes on.
  const std::size_t limit = static_cast<std::size_t>(OWN_WORD_LIST_LIMIT);
  std::string bytes;
  char chunk[4096];
  for (;;) {
    UINT n = _lread(file, chunk, sizeof chunk);
    // _lread gives 0 at the end of the file and HFILE_ERROR, which is 0xFFFFFFFF as a UINT, on
    // failure. Both end the loop, and the bytes read up to then are parsed.
    if (n == 0xFFFFFFFFu || n == 0) break;
    // The subtraction can't wrap: the loop goes on only while bytes.size() is at most limit, so
    // there is room for at least one byte. bytes therefore never grows beyond limit + 1, however
    // large the file is.
    bytes.append(chunk, std::min<std::size_t>(n, limit + 1 - bytes.size()));
    if (bytes.size() > limit) break;
  }
  // There is no return between the opening and this line, so both ways out of the loop close the
  // file. A new early return above would have to close it too.
  _lclose(file);
  if (bytes.size() > limit) {
    // Only whole lines are taken: the line the limit cuts is not used.
    std::size_t end = bytes.find_last_of("\r\n", limit - 1);
    // With a limit of 10 and a file "abc\nde\nfghijk", bytes holds 11 bytes, the last line end
    // within the limit is at 6 and 7 bytes stay. If the first line alone is longer than the limit,
    // there is no line end to find and nothing is kept.
    bytes.resize(end == std::string::npos ? 0 : end + 1);
    // The kept bytes are empty or finish with a line end, so lines_in counts every kept line and
    // the next number is the first one dropped: 2 + 1 = 3 in the example above, and 1 when nothing
    // was kept.
    if (first_unread_line != nullptr) *first_unread_line = lines_in(bytes) + 1;
  }
  words = parse_word_list(bytes);
  return true;
}
